#include "ui/destino_do_aviso/abrir_destino_do_aviso.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "app/janela/pedido_de_aba_das_tarefas.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "equipe/telas/equipe_page.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos/inbox_page.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/uso/limites_de_uso.hpp"

namespace zerezi {

std::optional<std::string> _contaDoWhatsapp() {
  for (const auto& c : MensagensEstado::instance().contas())
    if (c.canal() == "whatsapp") return c.id();
  return std::nullopt;
}

void _abrirTarefas(AppState& estado, Navegador& navegador, std::optional<std::string> aba,
                   std::optional<std::string> conversaId) {
  if (aba) pedidoDeAbaDasTarefas().definir(aba);
  if (conversaId && navegador.janela()) {
    AreaTrabalho::instance().mostrarPainelEm(Painel::tarefas);
    return;
  }
  navegador.empilhar(PaginaDeTarefas(estado, std::move(conversaId)));
}

base::Tarefa<void> abrirDestinoDoAviso(Navegador& navegador, DestinoDoAviso destino) {
  auto t = abrirDestinoDoAviso(AppState::instance(), navegador, std::move(destino));
  co_await std::move(t);
}

base::Tarefa<void> abrirDestinoDoAviso(AppState& estado, Navegador& navegador, DestinoDoAviso d) {
  switch (d.tipo) {
  case TipoDeDestino::dazudir:
    if (d.dazudirId) {
      auto t = dazudir_page::abrirDazudir(estado, *d.dazudirId, &navegador);
      co_await std::move(t);
    }
    co_return;
  case TipoDeDestino::conversa: {
    if (!d.conversaId) co_return;
    auto abrir = estado.abrirConversaPorLink(*d.conversaId);
    const bool abriu = co_await std::move(abrir);
    if (!abriu) {
      // The notice came to another account: nothing of it opens here.
      if (GtkWidget* sobre = navegador.sobreposicao())
        avisarNoTopo(sobre, {.texto = t("Entre na conta que recebeu este aviso para abrir a conversa.")});
      co_return;
    }
    navegador.voltarAoPrimeiro();
    if (d.aba) {
      std::optional<std::string> aberta;
      if (estado.current) aberta = estado.current->id();
      _abrirTarefas(estado, navegador, d.aba, std::move(aberta));
    }
    co_return;
  }
  case TipoDeDestino::avisos:
    base::disparar(aparelhoDaConta(estado).atualizarNaoLidas(), "contar os avisos");
    abrirTela("avisos", [&estado] { return InboxPage(estado); }, navegador, std::nullopt);
    co_return;
  case TipoDeDestino::tarefas:
    _abrirTarefas(estado, navegador, d.aba, std::nullopt);
    co_return;
  case TipoDeDestino::creditos:
    abrirTela("creditos", [&estado] { return TelaDeCreditos(estado); }, navegador, DestinoDoTrilho::ajustes);
    co_return;
  case TipoDeDestino::atualizar:
    abrirTelaDaAtualizacao();
    co_return;
  case TipoDeDestino::equipe:
    abrirEquipePage(estado, d.equipeId.value_or(""), d.salaId.value_or(""), d.convite.value_or(""));
    co_return;
  case TipoDeDestino::mensagens: {
    OpcoesMensagensPage o;
    if (d.contaDaMensagem) {
      o.conta = *d.contaDaMensagem;
    } else if (d.conversaDaMensagem) {
      o.conta = _contaDoWhatsapp().value_or("");
    }
    o.conversa = d.conversaDaMensagem.value_or("");
    o.acaoInicial = d.acao;
    abrirMensagens(estado, std::move(o));
    co_return;
  }
  }
}

bool abrirLinkDoAvisoNaRaiz(const std::string& link) {
  auto destino = push::destinoDoLink(link);
  Navegador* n = Navegador::raiz();
  if (!destino || !n) return false;
  base::disparar(abrirDestinoDoAviso(*n, std::move(*destino)), "destino do aviso");
  return true;
}

} // namespace zerezi
