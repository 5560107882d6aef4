-- Builds a text one character at a time, starting again at 1000
-- characters so that every turn costs the same; the count is the first
-- argument.
local n = tonumber(arg[1])
local s, i, k = "", 0, 0
while i ~= n do
  s = s .. "x"
  k = k + 1
  if k == 1000 then
    s = ""
    k = 0
  end
  i = i + 1
end
print(#s)
