-- (d) a text built from one million short strings: 1000 lines of 1000 pieces
local text = ""
for i = 1, 1000 do
  local line = ""
  for j = 1, 1000 do line = line .. "ab" end
  text = text .. line
end
print(text:sub(-1))
