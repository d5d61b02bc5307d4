-- N calls of a two-parameter function that adds its arguments; the sum is
-- printed as a 32-bit signed integer
local N = tonumber(arg[1])
local function add2(a, b) return a + b end
local s = 0
for i = 1, N do s = add2(s, i) end
s = s & 0xFFFFFFFF
if s >= 0x80000000 then s = s - 0x100000000 end
print(s)
