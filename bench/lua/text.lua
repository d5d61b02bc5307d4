-- a text built from short strings: N lines of 1000 pieces
local N = tonumber(arg[1])
local text = ""
for i = 1, N do
  local line = ""
  for j = 1, 1000 do line = line .. "ab" end
  text = text .. line
end
print(text:sub(-1))
