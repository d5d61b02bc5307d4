-- (c) ten million calls of a two-parameter function that adds its arguments
local function add2(a, b) return a + b end
local s = 0
for i = 1, 10000000 do s = add2(s, i) end
print(s)
