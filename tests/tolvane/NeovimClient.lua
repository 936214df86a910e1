-- Neovim as the language server's client: workspace/symbol, units added by code actions (one named,
-- one that declares an identifier), and a unit renamed, every edit applied by Neovim itself and
-- written to disk.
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

-- The declaration index answers workspace/symbol for an identifier, once it is built.
vim.wait(10000, function()
  symbols = client.request_sync('workspace/symbol', { query = 'Twice' }, 10000, buf)
  return symbols and symbols.result and #symbols.result > 0
end, 50)
check(symbols and symbols.result and #symbols.result == 1 and symbols.result[1].containerName == 'doubling',
  'workspace/symbol Twice: ' .. vim.inspect(symbols))

-- Tally.lpr, as typed in the editor and not yet saved, calls splitting.SplitWords and Twice: the
-- code action on each adds the unit it needs.
vim.cmd('edit ' .. root .. '/Tally.lpr')
local lpr = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(lpr, id)
vim.api.nvim_buf_set_lines(lpr, 8, 9, false, { call })
local function add(name, title)
  local at
  for number, text in ipairs(vim.api.nvim_buf_get_lines(lpr, 0, -1, false)) do
    local column = text:find(name, 1, true)
    if column and not at then at = { line = number - 1, character = column } end
  end
  local actions
  vim.wait(5000, function()
    actions = client.request_sync('textDocument/codeAction',
      { textDocument = { uri = vim.uri_from_bufnr(lpr) }, range = { start = at, ['end'] = at },
        context = { diagnostics = {} } }, 10000, lpr)
    return actions and actions.result and #actions.result > 0
  end, 50)
  check(actions and actions.result and #actions.result == 1, 'code action on ' .. name .. ': ' .. vim.inspect(actions))
  check(actions.result[1].title == title, 'code action: ' .. actions.result[1].title)
  vim.lsp.util.apply_workspace_edit(actions.result[1].edit, 'utf-16')
end
add('splitting.', 'Add unit splitting')
add('Twice', 'Add unit doubling')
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
