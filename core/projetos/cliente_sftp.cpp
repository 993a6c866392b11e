// The structural requests of a channel that does not offer them.
#include "core/projetos/cliente_sftp.hpp"

namespace zerezi {

base::Tarefa<void> ClienteSftp::renomear(std::string de, std::string) {
  throw ErroSftp(ErroSftp::kSemSuporte, "rename unsupported: " + de);
  co_return;
}

base::Tarefa<void> ClienteSftp::criarPasta(std::string caminho) {
  throw ErroSftp(ErroSftp::kSemSuporte, "mkdir unsupported: " + caminho);
  co_return;
}

base::Tarefa<void> ClienteSftp::criarArquivo(std::string caminho) {
  throw ErroSftp(ErroSftp::kSemSuporte, "create unsupported: " + caminho);
  co_return;
}

} // namespace zerezi
