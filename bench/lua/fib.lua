-- recursive fib(27), R times
local R = tonumber(arg[1])
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local s = 0
for r = 1, R do s = s + fib(27) end
print(s)
