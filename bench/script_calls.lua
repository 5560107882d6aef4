-- A while loop that calls a function of three parameters on every turn.
local n = tonumber(arg[1])
local function add3(a, b, c)
  return a + b + c
end
local i, s = 0, 0
while i ~= n do
  s = add3(s, i, 1)
  i = i + 1
end
print(s)
