-- The sprite benchmark's scene in LOVE: N sprites of one 32 x 32 image
-- (orange, alpha 200); sprite i at ((i * 37) mod 640, (i * 91) mod 480),
-- odd ones turned by (i * 7919) mod 360000 thousandths of a degree
-- (counter-clockwise) and scaled to 50 + i mod 101 percent. Draws FRAMES
-- frames without pacing, prints the frame rate and quits.
--   love bench/love [N [FRAMES]]
local n, frames, drawn, t0 = 1000, 100, 0, 0
local image, sprites = nil, {}
function love.load(args)
    n, frames = tonumber(args[1]) or n, tonumber(args[2]) or frames
    local data = love.image.newImageData(32, 32)
    data:mapPixel(function() return 1, 128 / 255, 0, 200 / 255 end)
    image = love.graphics.newImage(data)
    for i = 0, n - 1 do
        local s = {x = (i * 37) % 640, y = (i * 91) % 480, r = 0, k = 1}
        if i % 2 == 1 then s.r, s.k = -((i * 7919) % 360000) / 1000 * math.pi / 180, (50 + i % 101) / 100 end
        sprites[#sprites + 1] = s
    end
    t0 = love.timer.getTime()
end
function love.draw()
    for _, s in ipairs(sprites) do love.graphics.draw(image, s.x, s.y, s.r, s.k, s.k, 16, 16) end
    drawn = drawn + 1
    if drawn == frames then
        print(string.format("love: %d sprites, %d frames, %.1f fps", n, frames, frames / (love.timer.getTime() - t0)))
        love.event.quit()
    end
end
