-- short strings, N times: an integer to a string, a concatenation, a
-- comparison and the string back to an integer
local N = tonumber(arg[1])
local c, n = 0, 0
for i = 0, N - 1 do
  local a = tostring(i % 1000)
  local b = a .. "px"
  if b < "5" then c = c + 1 end
  n = n + tonumber(a)
end
print(c .. " " .. n)
