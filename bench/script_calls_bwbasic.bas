10 DEF FNA(A, B, C) = A + B + C
20 I = 0 : S = 0
30 WHILE I <> __N__
40 S = FNA(S, I, 1)
50 I = I + 1
60 WEND
70 PRINT S
80 SYSTEM
