-- Neovim as the language server's client: workspace/symbol, a unit added by a code action, and a
-- unit renamed, every edit applied by Neovim itself and written to disk.
local root, tolvane, call = os.getenv('LSP_ROOT'), os.getenv('TOLVANE'), os.getenv('CALL')
local function check(ok, what)
  if not ok then
    io.stderr:write('nvim: ' .. what .. '\n')
    vim.cmd('cquit 1')
  end
end

vim.cmd('edit ' .. root .. '/src/counting.pas')
local buf = vim.api.nvim_get_current_buf()
local id = vim.lsp.start_client { name = 'tolvane', cmd = { tolvane, 'lsp' }, root_dir = root,
  flags = { debounce_text_changes = 0 } }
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

-- Tally.lpr, as typed in the editor and not yet saved, calls splitting.SplitWords: the code action
-- on it adds the unit it needs.
vim.cmd('edit ' .. root .. '/Tally.lpr')
local lpr = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(lpr, id)
vim.api.nvim_buf_set_lines(lpr, 8, 9, false, { call })
local line = { line = 8, character = call:find('splitting') }
local actions
vim.wait(5000, function()
  actions = client.request_sync('textDocument/codeAction',
    { textDocument = { uri = vim.uri_from_bufnr(lpr) }, range = { start = line, ['end'] = line },
      context = { diagnostics = {} } }, 10000, lpr)
  return actions and actions.result and #actions.result > 0
end, 50)
check(actions and actions.result and #actions.result == 1, 'code action: ' .. vim.inspect(actions))
check(actions.result[1].title == 'Add unit splitting', 'code action: ' .. actions.result[1].title)
vim.lsp.util.apply_workspace_edit(actions.result[1].edit, 'utf-16')
vim.cmd('silent wall')

local renamed = client.request_sync('textDocument/rename',
  { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = 0, character = 6 }, newName = 'WordCount' },
  10000, buf)
check(renamed and renamed.result, 'rename: ' .. vim.inspect(renamed))
vim.lsp.util.apply_workspace_edit(renamed.result, 'utf-16')
vim.cmd('silent wall')
client.stop()
vim.wait(5000, function() return client.is_stopped() end, 20)
vim.cmd('qall!')
