-- byte-array sieve of Eratosthenes below 1,000,000, R times; prints the
-- number of primes found in all rounds
local R = tonumber(arg[1])
local M = 1000000
local composite = {}
local count = 0
for r = 1, R do
  for i = 0, M - 1 do composite[i] = 0 end
  for i = 2, M - 1 do
    if composite[i] == 0 then
      count = count + 1
      if i < 1000 then
        for j = i * i, M - 1, i do composite[j] = 1 end
      end
    end
  end
end
print(count)
