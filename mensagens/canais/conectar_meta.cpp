#include "mensagens/canais/conectar_meta.hpp"

namespace zerezi {

base::Tarefa<bool> ConectarMeta::conectar(GtkWidget*) { co_return false; }
base::Tarefa<bool> ConectarMeta::desconectar(GtkWidget*, std::string) { co_return false; }

} // namespace zerezi
