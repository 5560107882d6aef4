-- Reads every element of a 100-element array, n reads in all.
local n = tonumber(arg[1])
local a = {}
for i = 0, 99 do a[i] = i end
local i, s, k = 0, 0, 0
while i ~= n do
  s = s + a[k]
  k = k + 1
  if k == 100 then k = 0 end
  i = i + 1
end
print(s)
