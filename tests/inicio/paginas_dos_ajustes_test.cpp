// The settings page as the start-up leaves it: every page its rows open is
// registered, so a signed-in main window lists every destination.
#include <gtest/gtest.h>

#include <string>

#include "inicio/arranque_privado.hpp"
#include "novidades/telas/novidades_page.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"

namespace {

using PaginasDosAjustes = teste::JanelaDosAjustes;

TEST_F(PaginasDosAjustes, SignedInTheMainWindowListsEveryDestination) {
  zerezi::arranque::instalarPaginasDosAjustes();
  zerezi::instalarTelasDasNovidades();
  adicionarProvedorDaConta("http://127.0.0.1:9");
  abrir("conta", 1400);
  const char* const titulos[] = {
      "Conta", "Meu perfil", "Uso e limites", "Importar histórico", "Conta e assinatura", "Créditos", "Faturas",
      "Meus avisos", "Biblioteca", "Provedores", "IA local", "Personalidade", "O que dá para fazer aqui",
      "Comandos salvos", "Memória", "Contexto", "Conversa", "Código e recuperação", "Conexões", "Worktrees",
      "Tarefas longas", "Automações do Zerezi", "Perfis de agentes", "Habilidades", "Servidores de pesquisa",
      "Permissões", "Navegadores conectados", "Ferramentas do sistema", "Segurança e diagnóstico", "Janela",
      "Novidades", "Atualização", "Notificações", "Dazudirs", "Aparência", "Sobre",
  };
  for (const char* titulo : titulos) EXPECT_NE(w(std::string("ajustes-desktop-") + titulo), nullptr) << titulo;
}

} // namespace
