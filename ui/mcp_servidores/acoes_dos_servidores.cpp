#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/mcp_instalador/dialogo_instalacao_mcp.hpp"
#include "ui/mcp_servidores/servidores_privado.hpp"

namespace zerezi::mcp_servidores {

namespace {

// A store entry's command runs on this computer: only on the person's yes,
// with the command in front of them.
base::Tarefa<bool> confirmarComandoAcoesMcp(const ItemDaLoja& item) {
  GtkWidget* origem = nullptr;
  if (Navegador* n = Navegador::raiz()) origem = n->janela() ? GTK_WIDGET(n->janela()) : nullptr;
  auto pergunta = acoes::perguntar(origem, "mcp-confirmar-comando", t("Rodar este comando no seu computador?"),
                                   item.nome + "\n\n" + item.comando,
                                   {{.rotulo = t("Instalar"), .resposta = "instalar", .preenchido = true}});
  const std::optional<std::string> r = co_await std::move(pergunta);
  co_return r && *r == "instalar";
}

} // namespace

void avisarResultado(const std::string& texto) {
  esconderAvisos();
  avisarNoTopo(AvisoNoTopo{.texto = texto});
}

base::Tarefa<std::optional<std::string>> prepararPacoteLocal(const ItemDaLoja& item, std::string comando) {
  Navegador* n = Navegador::raiz();
  auto dialogo = abrirDialogoInstalacaoMcp(n ? n->janela() : nullptr, item, std::move(comando));
  co_return co_await std::move(dialogo);
}

base::Tarefa<void> instalarDaLoja(AppState& estado, ItemDaLoja item, std::function<bool()> mostrada) {
  if (item.estado() != "disponivel") co_return;
  Mcp& mcp = Mcp::instance();
  const std::optional<ServidorMcp> existente = mcp.porSlug(item.slug);
  std::string comando = item.comando;
  if (item.local()) {
    auto confirmacao = confirmarComandoAcoesMcp(item);
    if (!co_await std::move(confirmacao)) co_return;
    if (item.instalacaoNpmGerenciada()) {
      auto preparo = prepararPacoteLocal(item, comando);
      const std::optional<std::string> pronto = co_await std::move(preparo);
      if (!pronto) co_return;
      comando = *pronto;
    }
  }
  std::string token;
  if (item.usaConta()) {
    if (const ProviderProfile* p = sincronizacaoDaConta(estado).syncProvider()) {
      auto chave = provedoresEMotores(estado).keyOf(p->id());
      token = co_await std::move(chave);
    }
  }
  if (token.empty() && existente) token = existente->token;

  ServidorMcp s;
  s.nome = existente ? existente->nome : item.nome;
  s.slugFixo = item.slug;
  s.url = item.local() ? std::string() : item.url;
  s.token = token;
  s.tokenNoCofre = existente ? existente->tokenNoCofre : false;
  s.comando = item.local() ? comando : std::string();
  s.versaoCatalogo = item.versaoNpm;
  s.referenciaLocal = false;
  s.aparelhoOrigem.clear();
  s.ligado = true;
  s.exclusivo = existente ? existente->exclusivo : item.exclusivo;
  s.permiteProjetoLocal = existente ? existente->permiteProjetoLocal : item.permiteProjetoLocal;
  s.permiteProjetoRemoto = existente ? existente->permiteProjetoRemoto : item.permiteProjetoRemoto;
  s.timeoutFerramentaSegundos = existente ? existente->timeoutFerramentaSegundos : 300;
  auto adicao = mcp.adicionar(s, true);
  const std::optional<std::string> falha = co_await std::move(adicao);
  if (!mostrada || !mostrada()) co_return;
  if (falha) avisarResultado(t(base::semPrefixoDeExcecao(*falha)));
  else avisarResultado(item.local() ? t("Instalado e testado") : t("Conectado e testado"));
}

base::Tarefa<void> renomearServidor(GtkWidget* origem, ServidorMcp servidor) {
  auto pedido = acoes::pedirTexto(origem, {.nome = "mcp-renomear",
                                           .titulo = t("Renomear"),
                                           .valor = servidor.nome,
                                           .rotulo = t("Nome"),
                                           .confirmar = t("Salvar"),
                                           .limite = 100,
                                           .exigeTexto = true});
  const std::optional<std::string> bruto = co_await std::move(pedido);
  if (!bruto) co_return;
  const std::string nome = base::aparar(*bruto);
  if (nome.empty() || nome == servidor.nome) co_return;
  auto renomeio = Mcp::instance().renomear(std::move(servidor), nome);
  co_await std::move(renomeio);
}

base::Tarefa<void> removerServidor(GtkWidget* origem, ServidorMcp servidor) {
  auto pergunta = acoes::perguntar(origem, "mcp-remover", t("Remover servidor?"), servidor.nome,
                                   {{.rotulo = t("Remover"), .resposta = "remover", .preenchido = true, .perigo = true}});
  const std::optional<std::string> r = co_await std::move(pergunta);
  if (!r || *r != "remover") co_return;
  auto remocao = Mcp::instance().remover(std::move(servidor));
  co_await std::move(remocao);
}

} // namespace zerezi::mcp_servidores
