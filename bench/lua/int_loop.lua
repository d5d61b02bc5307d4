-- s = s + (i * i) % 7 for i from 0 below 40,000, R times
local R = tonumber(arg[1])
local s = 0
for r = 1, R do
  for i = 0, 40000 - 1 do s = s + (i * i) % 7 end
end
print(s)
