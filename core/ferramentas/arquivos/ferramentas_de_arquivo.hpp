#pragma once
// The catalogue bodies that read, search and change project files for a
// model: ler_arquivo, listar_pasta, encontrar_arquivos, buscar_arquivos,
// escrever_arquivo, editar_arquivo, aplicar_patch, remover_arquivo and
// editar_notebook.
#include <string>
#include <vector>

namespace zerezi {

// Registers the bodies (the office files' ones too) in the catalogue and
// points the project's excerpt finder at ours.
void registrarFerramentasDeArquivo();
// Installs the executor's and the vault's hooks on the real permission gate,
// project paths and vault.
void ligarVizinhosDasFerramentasDeArquivo();
// Start-up: both of the above, then the turns a previous run left mid-edit
// completed in the vault.
void iniciarFerramentasDeArquivo();

namespace ferramentas {
// The read tool's view of a text: numbered, paged over 800 lines or on request.
std::string _paginarNumerado(const std::string& texto, const std::string& linhaInicial,
                             const std::string& quantidadeLinhas);
// A view shown without numbers (a notebook's cells): whole up to 800 lines
// unless asked, else the window under its header.
std::string _paginarSemNumero(const std::string& texto, const std::string& linhaInicial,
                              const std::string& quantidadeLinhas);
} // namespace ferramentas

} // namespace zerezi
