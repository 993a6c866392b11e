#include "ui/chat/anexos_do_chat.hpp"

#include "ui/chat/chat_page.hpp"

namespace zerezi {

void anexarArquivosNaPagina(PaginaDoChat&) {}

base::Tarefa<void> receberArquivosNaPagina(PaginaDoChat&, std::vector<ArquivoDeEntrada>) { co_return; }

} // namespace zerezi
