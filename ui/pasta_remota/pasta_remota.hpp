#pragma once
// A modal folder browser on a remote machine, over an SFTP channel of its
// own opened on a connected terminal's SSH connection (no second login).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/projetos/cliente_sftp.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ClienteSsh;

// The chosen folder, or none when cancelled, when the channel could not be
// opened (told as a top notice over `tela`) or when `tela` went away
// meanwhile. The channel is closed when the browser closes.
base::Tarefa<std::optional<std::string>> escolherPastaRemota(GtkWidget* tela, ClienteSsh& cliente, std::string inicio,
                                                             std::string titulo);

namespace pasta_remota {

// The parent folder: "/" for the root, an empty path or one without a slash.
std::string _acima(const std::string& aqui);
std::string _juntar(const std::string& aqui, const std::string& nome);
// The sub-folders among a listing, links and entries without a mode left
// out, sorted by their lower-case names.
std::vector<std::string> _subpastas(const std::vector<EntradaSftp>& entradas);
// What a failed read shows, translated.
std::string _mensagemDaFalha(const std::exception& erro);

// The browser's content over an open channel; `escolher` closes with the
// folder, `fechar` without.
GtkWidget* _navegador(ClienteSftp& sftp, std::string inicio, std::string titulo,
                      std::function<void(std::string)> escolher, std::function<void()> fechar);

} // namespace pasta_remota
} // namespace zerezi
