#pragma once
// "Manter esta conexão ativa na nuvem": confirms the key found for a
// connection, or takes a pasted PEM key or a key file, before the connection
// is handed to the account's cloud. The key is never shown on screen.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/terminal/servidor.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct DadosHostNaNuvem {
  std::string chavePem; // trimmed
  std::string senha;    // as typed; may be empty
};

// `conexao` is "user@host:port". None unless closed with "Ativar na nuvem".
base::Tarefa<std::optional<DadosHostNaNuvem>> mostrarDialogoHostNaNuvem(std::string conexao,
                                                                        CredencialSshNuvem credencial);

namespace dialogo_host_nuvem {

// Picks one file, answering its path; none when dismissed.
using EscolherArquivo = std::function<base::Tarefa<std::optional<std::string>>(GtkWidget* origem)>;

// The desktop file chooser for a key file.
base::Tarefa<std::optional<std::string>> _escolherArquivoNoSistema(GtkWidget* origem);

// The dialog with another file picker.
base::Tarefa<std::optional<DadosHostNaNuvem>> _mostrar(std::string conexao, CredencialSshNuvem credencial,
                                                       EscolherArquivo escolherArquivo);

} // namespace dialogo_host_nuvem
} // namespace zerezi
