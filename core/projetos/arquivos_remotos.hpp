#pragma once
// Project files on an SSH host (through the SFTP channel) and in a folder
// another device shares (through its folder client). Names and paths the
// other side answers are checked before they are used: an entry whose name
// could leave its folder is dropped, a path outside the project refused.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/projetos/arquivos_do_projeto.hpp"

namespace zerezi {

struct AtributosSftp;
struct Projeto;

namespace arquivos_remotos {

// Windows rules when the project's folder starts with a drive or holds a backslash.
bool estiloWindows(const Projeto& projeto);
// A single entry name: not empty, not "." or "..", no separator, no NUL.
bool nomeSeguro(const std::string& nome);
// `pasta` and `nome` joined by "/", without a second one.
std::string juntar(const std::string& pasta, const std::string& nome);
// Refuses (ErroDeEstadoDoArquivo) a path outside the project's folder.
void confinar(const std::string& caminho, const Projeto& projeto);

ClienteSftp& sftpDe(const Ligacoes& ligacoes);
ClienteDePasta& redeDe(const Ligacoes& ligacoes);

// The attributes of the path, none when it is missing, after checking that
// no folder between the project's root and it is a link; the path itself
// may be one only when `finalPodeSerLink`. `validar` runs after each answer.
base::Tarefa<std::optional<AtributosSftp>> atributosNoProjeto(ClienteSftp& sftp, std::string caminho,
                                                              const Projeto& projeto, bool finalPodeSerLink,
                                                              std::function<void()> validar = {});

base::Tarefa<std::vector<ItemArquivo>> listarSftp(ClienteSftp& sftp, std::string pasta, Projeto projeto);
base::Tarefa<std::vector<ItemArquivo>> listarRede(ClienteDePasta& rede, std::string pasta, Projeto projeto);

// `grandeDemais` is the failure text when more than `maxBytes` is there.
base::Tarefa<EstadoVisto> estadoSftp(ClienteSftp& sftp, std::string caminho, Projeto projeto,
                                     std::optional<std::size_t> maxBytes, std::string grandeDemais);
base::Tarefa<EstadoVisto> estadoRede(ClienteDePasta& rede, std::string caminho,
                                     std::optional<std::size_t> maxBytes, std::string grandeDemais);

// The levels of `pasta` below the project's root, made from the top down;
// a level that is already there is no failure.
base::Tarefa<void> criarNiveis(ClienteSftp& sftp, std::string pasta, Projeto projeto, std::function<void()> validar);

// The hidden sibling a replacement is written to before the swap.
std::string temporarioDe(const std::string& caminho);

} // namespace arquivos_remotos
} // namespace zerezi
