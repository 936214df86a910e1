-- Neovim as the language server's client: workspace/symbol, a unit added through the server's
-- command, and a unit renamed, every edit applied by Neovim itself and written to disk.
local root, tolvane = os.getenv('LSP_ROOT'), os.getenv('TOLVANE')
local function check(ok, what)
  if not ok then
    io.stderr:write('nvim: ' .. what .. '\n')
    vim.cmd('cquit 1')
  end
end

vim.cmd('edit ' .. root .. '/src/counting.pas')
local buf = vim.api.nvim_get_current_buf()
local id = vim.lsp.start_client { name = 'tolvane', cmd = { tolvane, 'lsp' }, root_dir = root }
check(id, 'the server did not start')
vim.lsp.buf_attach_client(buf, id)
local client = vim.lsp.get_client_by_id(id)
check(vim.wait(10000, function() return client.initialized end, 20), 'no answer to initialize')

-- The catalogue grows while the first scan runs: asked again until it holds the unit.
local symbols
vim.wait(10000, function()
  symbols = client.request_sync('workspace/symbol', { query = 'split' }, 10000, buf)
  return symbols and symbols.result and #symbols.result > 0
end, 50)
check(symbols and symbols.result and #symbols.result == 1, 'workspace/symbol: ' .. vim.inspect(symbols))
check(symbols.result[1].name == 'splitting.pas', 'workspace/symbol found ' .. symbols.result[1].name)

-- Tally.lpr calls SplitWords, which splitting declares: the unit it needs, added as the command adds it.
local added = client.request_sync('workspace/executeCommand',
  { command = 'tolvane.addUnit', arguments = { vim.uri_from_fname(root .. '/Tally.lpr'), 'splitting' } }, 10000, buf)
check(added and not added.err, 'tolvane.addUnit: ' .. vim.inspect(added))
check(vim.wait(5000, function() return vim.fn.bufloaded(root .. '/Tally.lpr') == 1 end, 20), 'no edit applied')

local renamed = client.request_sync('textDocument/rename',
  { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = 0, character = 6 }, newName = 'WordCount' },
  10000, buf)
check(renamed and renamed.result, 'rename: ' .. vim.inspect(renamed))
vim.lsp.util.apply_workspace_edit(renamed.result, 'utf-16')
vim.cmd('silent wall')
client.stop()
vim.wait(5000, function() return client.is_stopped() end, 20)
vim.cmd('qall!')
