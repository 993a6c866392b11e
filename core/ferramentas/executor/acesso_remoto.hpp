#pragma once
// How the tools reach a project that is not on this computer: the SFTP
// channel of the terminal that executes the conversation's work, and the
// instruction files of a remote project for the system prompt.
#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/projetos/arquivos_do_projeto.hpp"

namespace zerezi {

struct Projeto;
class ClienteSftp;

namespace ferramentas {

// The SFTP channel of the executing conversation's SSH terminal (a delegated
// worker's is its parent's); none inside the companion's fence, for a
// terminal that is not a connected SSH one, or when no channel opens.
base::Tarefa<ClienteSftp*> _sftpDaConversa(std::string conversaId);
// The same channel with a share of its ownership, for work that must not
// be left holding a freed channel if the terminal disconnects meanwhile.
base::Tarefa<std::shared_ptr<ClienteSftp>> _sftpPartilhadoDaConversa(std::string conversaId);

// The clients the file operations need for the project a call works on:
// the conversation's SFTP channel for an SSH project, the LAN folder's
// client for a shared folder, nothing for a folder of this computer.
base::Tarefa<Ligacoes> _ligacoesDoProjeto(std::string conversaId, std::optional<Projeto> projeto);
// A LAN folder's client with a share of its ownership, for work that must
// not be left holding a freed client if the folder is closed meanwhile.
std::shared_ptr<ClienteDePasta> _redeDoProjeto(const std::optional<Projeto>& projeto);

} // namespace ferramentas

// The instruction files of a project on an SSH host, each under its heading,
// secrets removed, cut at 16,000 characters; empty for any other project or
// without a channel.
base::Tarefa<std::string> instrucoesDoProjetoRemoto(Projeto projeto, std::string conversaId, bool incluirAgents);

} // namespace zerezi
