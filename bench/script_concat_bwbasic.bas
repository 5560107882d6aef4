10 T$ = "" : I = 0 : K = 0
20 WHILE I <> __N__
30 T$ = T$ + "x"
35 K = K + 1
36 IF K = 1000 THEN T$ = "" : K = 0
40 I = I + 1
50 WEND
60 PRINT LEN(T$)
70 SYSTEM
