-- Neovim's built-in client against `vesk lsp`, set up by the Lua block of
-- the README's Neovim section (so the README's setup is what is tested):
-- open a file with an error, wait for its diagnostic, fix the text, format
-- it and check the result. Run headless with VESK_README (the README) and
-- VESK_WORK (a folder for the file) set and `vesk` on the PATH; exits 1 on
-- the first failure, naming it on standard error.
local function fail(message)
  io.stderr:write('nvim_client: ' .. message .. '\n')
  vim.cmd('cquit 1')
end

local readme = io.open(os.getenv('VESK_README')):read('*a')
local setup = readme:match('### Neovim.-```lua\n(.-)```')
if not setup then fail('no Lua block in the README\'s Neovim section') end
assert(loadstring(setup))()

-- The error line holds a tab and a two-byte character before the error.
local path = os.getenv('VESK_WORK') .. '/doc.vesk'
local file = io.open(path, 'w')
file:write('a 1\n\tb "é" c\n')
file:close()
vim.cmd('edit ' .. path)
local buf = vim.api.nvim_get_current_buf()

if not vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20) then
  fail('no diagnostic within 10 s')
end
local d = vim.diagnostic.get(buf)[1]
-- Neovim counts columns in bytes: the line break after `c` is byte 9.
local want = 'expected value (string, identifier, block, or array), got newline'
if d.message ~= want or d.lnum ~= 1 or d.col ~= 9 or d.severity ~= vim.diagnostic.severity.ERROR then
  fail(string.format('diagnostic %q at %d:%d severity %d', d.message, d.lnum, d.col, d.severity))
end

vim.api.nvim_buf_set_lines(buf, 0, -1, false, { 'b {', 'y 2', '  x 1 # moves', '}', 'a 0' })
if not vim.wait(10000, function()
  local left = vim.diagnostic.get(buf)
  return #left == 1 and left[1].severity == vim.diagnostic.severity.WARN
end, 20) then
  fail('the fixed text did not get its one warning')
end

vim.bo.expandtab = true
vim.bo.shiftwidth = 2
vim.bo.tabstop = 2
if vim.lsp.buf.format then
  vim.lsp.buf.format({ timeout_ms = 10000 })
else
  vim.lsp.buf.formatting_sync(nil, 10000)
end
local got = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n')
local expected = table.concat({ 'b {', '  y 2', '  x 1', '}', '# moves', 'a 0' }, '\n')
if got ~= expected then fail('formatted text:\n' .. got) end
vim.cmd('qall!')
