-- an array of 1,000 structures (moving points bouncing in a 640x480 box),
-- moved R times; prints the sum of the final coordinates
local R = tonumber(arg[1])
local pts = {}
for i = 0, 999 do
  pts[i] = {x = i * 7 % 640, y = i * 13 % 480, vx = i % 5 - 2, vy = i % 3 - 1}
end
for step = 1, R do
  for i = 0, 999 do
    local p = pts[i]
    p.x = p.x + p.vx
    if p.x < 0 or p.x >= 640 then p.vx = -p.vx end
    p.y = p.y + p.vy
    if p.y < 0 or p.y >= 480 then p.vy = -p.vy end
  end
end
local s = 0
for i = 0, 999 do s = s + pts[i].x + pts[i].y end
print(s)
