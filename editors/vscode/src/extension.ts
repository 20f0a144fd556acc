// The vesk extension's client: starts `vesk lsp` (the `vesk.path` setting)
// for vesk files and restarts it when the setting changes. Everything else
// the editor shows comes from the server or the grammar.
import * as vscode from 'vscode';
import { LanguageClient, LanguageClientOptions, ServerOptions } from 'vscode-languageclient/node';

let client: LanguageClient | undefined;

function serverOptions(): ServerOptions {
  const command = vscode.workspace.getConfiguration('vesk').get<string>('path') || 'vesk';
  return { command, args: ['lsp'] };
}

async function startClient(): Promise<void> {
  const clientOptions: LanguageClientOptions = {
    documentSelector: [{ language: 'vesk' }],
  };
  client = new LanguageClient('vesk', 'vesk', serverOptions(), clientOptions);
  await client.start();
}

export async function activate(context: vscode.ExtensionContext): Promise<void> {
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (!event.affectsConfiguration('vesk.path')) return;
      await client?.stop();
      await startClient();
    }),
  );
  await startClient();
}

export async function deactivate(): Promise<void> {
  await client?.stop();
}
