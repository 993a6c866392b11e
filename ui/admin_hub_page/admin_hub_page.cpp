#include "ui/admin_hub_page/admin_hub_page.hpp"

#include <gtk/gtk.h>

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin/relatos_admin_page.hpp"
#include "ui/admin_hub_page/atalhos_de_administracao.hpp"
#include "ui/admin_hub_page/contadores_do_hub.hpp"
#include "ui/admin_hub_page/vistas_do_hub.hpp"
#include "ui/admin_page/admin_page.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/analytics/analytics_page.hpp"
#include "ui/atividade_admin_page/atividade_admin_page.hpp"
#include "app/janela/navegador.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/faturas_admin_page/faturas_admin_page.hpp"
#include "ui/feedback_admin_page/feedback_admin_page.hpp"
#include "ui/painel_admin_page/painel_admin_page.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/relatorio_uso_page/relatorio_uso_page.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace admin_hub_page_detalhe {

using nlohmann::json;
using admin_hub::ContadoresDoHub;

struct Hub {
  explicit Hub(AppState& e) : estado(e) {}
  AppState& estado;
  bool carregando = true;
  std::string erro;
  ContadoresDoHub contadores;
  std::optional<std::string> atualizadoAs; // "HH:MM" of the last good load

  GtkWidget* raiz = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* marca = nullptr;  // holds the "atualizado" tag
  GtkWidget* estadoDaCarga = nullptr; // progress, error band or counters
  int carga = 0; // the latest load; an earlier one ending after it is dropped
};

// A full page on the navigator that holds the hub; the page is made only then.
void abrir(const std::shared_ptr<Hub>& h, const std::function<GtkWidget*()>& pagina) {
  Navegador* n = navegadorDe(h->raiz);
  if (!n || !pagina) return;
  if (GtkWidget* p = pagina()) n->empilhar(p);
}

std::function<void()> abrindo(const std::shared_ptr<Hub>& h, std::function<GtkWidget*(AppState&)> fazer) {
  std::weak_ptr<Hub> fraca = h;
  return [fraca, fazer = std::move(fazer)] {
    if (auto h = fraca.lock()) abrir(h, [&] { return fazer(h->estado); });
  };
}

std::string agoraHoraMinuto() {
  GDateTime* agora = g_date_time_new_now_local();
  gchar* s = g_date_time_format(agora, "%H:%M");
  std::string r = s ? s : "";
  g_free(s);
  g_date_time_unref(agora);
  return r;
}

void desenhar(const std::shared_ptr<Hub>& h);
base::Tarefa<void> carregar(std::shared_ptr<Hub> h);

// On the loop's next turn: the error band's button that asks is destroyed by
// the redraw, never inside its own signal.
void recarregar(const std::weak_ptr<Hub>& fraca) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        if (auto h = static_cast<std::weak_ptr<Hub>*>(d)->lock())
          base::disparar(carregar(h), "carregar o painel da administração");
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<Hub>(fraca), [](gpointer d) { delete static_cast<std::weak_ptr<Hub>*>(d); });
}

GtkWidget* contadores(const std::shared_ptr<Hub>& h) {
  const ContadoresDoHub& c = h->contadores;
  std::vector<AdminMetricData> cartoes = {
      {.icone = "system-users-symbolic",
       .valor = std::to_string(c.contasRecentes),
       .rotulo = t("contas recentes"),
       .nota = t("60 mais ativas"),
       .tom = AdminTone::brand,
       .acao = abrindo(h, AdminPage)},
      {.icone = "network-wireless-signal-excellent-symbolic",
       .valor = std::to_string(c.usuariosOnline),
       .rotulo = t("usuários online"),
       .nota = t("últimos 90 segundos"),
       .tom = c.usuariosOnline == 0 ? AdminTone::neutral : AdminTone::success,
       .acao = abrindo(h, AtividadeAdminPage)},
      {.icone = "view-list-symbolic",
       .valor = std::to_string(c.cobrancasPendentes),
       .rotulo = t("cobranças pendentes"),
       .nota = t("aguardando confirmação"),
       .tom = c.cobrancasPendentes == 0 ? AdminTone::success : AdminTone::warning,
       .acao = abrindo(h, FaturasAdminPage)},
      {.icone = "mail-unread-symbolic",
       .valor = std::to_string(c.relatosAguardando),
       .rotulo = t("relatos aguardando"),
       .nota = t("esperando seu aval"),
       .tom = c.relatosAguardando == 0 ? AdminTone::success : AdminTone::warning,
       .acao = abrindo(h, RelatosAdminPage)},
  };
  const int n = static_cast<int>(cartoes.size());
  GtkWidget* grade = AdminMetricGrid(std::move(cartoes), n);
  gtk_widget_set_name(grade, "admin-hub-contadores");
  return grade;
}

void desenhar(const std::shared_ptr<Hub>& h) {
  gtk_widget_set_sensitive(h->atualizar, !h->carregando);
  gtk::esvaziar(h->marca);
  if (h->atualizadoAs) {
    GtkWidget* tag = AdminStatusTag(std::string(t("atualizado")) + " " + *h->atualizadoAs, AdminTone::success,
                                    "emblem-synchronizing-symbolic");
    gtk_widget_set_name(tag, "admin-hub-atualizado");
    gtk_box_pack_start(GTK_BOX(h->marca), tag, FALSE, FALSE, 0);
  }
  gtk::esvaziar(h->estadoDaCarga);
  std::weak_ptr<Hub> fraca = h;
  if (h->carregando) {
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, "admin-hub-carregando");
    atk_object_set_name(gtk_widget_get_accessible(barra), t("Carregando..."));
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(barra));
    // Pulses while shown; the source ends with the bar.
    g_timeout_add_full(G_PRIORITY_DEFAULT, 120, +[](gpointer d) -> gboolean {
      auto* vivo = static_cast<WidgetVivo*>(d);
      if (!*vivo) return G_SOURCE_REMOVE;
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(vivo->get()));
      return G_SOURCE_CONTINUE;
    }, new WidgetVivo(barra), [](gpointer d) { delete static_cast<WidgetVivo*>(d); });
    gtk_box_pack_start(GTK_BOX(h->estadoDaCarga), barra, FALSE, FALSE, 0);
  } else if (!h->erro.empty()) {
    gtk_box_pack_start(GTK_BOX(h->estadoDaCarga), admin_hub::ErroAdmin(h->erro, [fraca] { recarregar(fraca); }), FALSE,
                       FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(h->estadoDaCarga), contadores(h), FALSE, FALSE, 0);
  }
  gtk_widget_show_all(h->marca);
  gtk_widget_show_all(h->estadoDaCarga);
}

// The four answers arrive together: each request runs on its own and the
// first failure, if any, is the load's.
struct Respostas {
  explicit Respostas(std::optional<ZiVidu>&& c) : cliente(std::move(c)) {}
  std::optional<ZiVidu> cliente; // outlives the requests that use it
  std::array<json, 4> valores;
  std::exception_ptr falha;
  int faltam = 4;
  base::Sinal fim;
};

base::Tarefa<void> pedir(std::shared_ptr<Respostas> r, int i) {
  try {
    const ZiVidu& c = *r->cliente;
    base::Tarefa<json> pedido = i == 0   ? c.adminContas("")
                                : i == 1 ? c.adminFaturas()
                                : i == 2 ? c.relatos(kOrigensDesteApp)
                                         : c.adminAtividade();
    r->valores[static_cast<std::size_t>(i)] = co_await std::move(pedido);
  } catch (...) {
    if (!r->falha) r->falha = std::current_exception();
  }
  if (--r->faltam == 0) r->fim.disparar();
}

base::Tarefa<void> carregar(std::shared_ptr<Hub> h) {
  WidgetVivo vivo(h->raiz);
  const int minha = ++h->carga;
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  h->carregando = true;
  h->erro.clear();
  desenhar(h);
  std::optional<ContadoresDoHub> lidos;
  std::string falha;
  try {
    auto obter = sincronizacaoDaConta(h->estado).clienteDaConta();
    auto cliente = co_await std::move(obter);
    if (!cliente) throw std::runtime_error(t("Entre na sua conta Zerezi."));
    auto r = std::make_shared<Respostas>(std::move(cliente));
    for (int i = 0; i < 4; ++i) base::disparar(pedir(r, i), "pedir um número do painel da administração");
    co_await r->fim.esperar();
    if (r->falha) std::rethrow_exception(r->falha);
    lidos = admin_hub::contadoresDasRespostas(r->valores[0], r->valores[1], r->valores[2], r->valores[3]);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo || minha != h->carga) co_return;
  if (!guarda.atual(antes)) {
    // Another account's counters are never shown: ask again for the one signed in now.
    recarregar(h);
    co_return;
  }
  h->carregando = false;
  if (lidos) {
    h->contadores = *lidos;
    h->atualizadoAs = agoraHoraMinuto();
  } else {
    h->erro = falha.empty() ? std::string(t("O serviço respondeu num formato inesperado.")) : falha;
  }
  desenhar(h);
}

GtkWidget* grupo(const char* nome, const char* titulo, const char* subtitulo,
                 const std::vector<admin_hub::DadosDoAtalho>& atalhos) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(caixa, nome);
  gtk_widget_set_margin_top(caixa, 18);
  gtk_box_pack_start(GTK_BOX(caixa), AdminSectionTitle(t(titulo), t(subtitulo)), FALSE, FALSE, 0);
  std::vector<GtkWidget*> linhas;
  for (const auto& a : atalhos) linhas.push_back(admin_hub::AtalhoAdmin(a.icone, t(a.titulo), t(a.descricao), a.aoTocar));
  gtk_box_pack_start(GTK_BOX(caixa), admin_hub::GradeAtalhos(linhas), FALSE, FALSE, 0);
  return caixa;
}

std::function<void()> painel(const std::shared_ptr<Hub>& h, const char* secao, const char* titulo) {
  return abrindo(h, [secao = std::string(secao), titulo = std::string(titulo)](AppState& e) {
    return PainelAdminPage(e, secao, t(titulo));
  });
}

std::function<void()> analytics(const std::shared_ptr<Hub>& h, const char* aba) {
  return abrindo(h, [aba = std::string(aba)](AppState& e) { return AnalyticsAdminPage(e, aba); });
}

std::vector<admin_hub::DadosDoAtalho> operacao(const std::shared_ptr<Hub>& h) {
  return {
      {"x-office-spreadsheet-symbolic", "Analytics",
       "Receita, assinantes, uso, modelos, acessos e custos, com gráficos e comparação.", analytics(h, "geral")},
      {"web-browser-symbolic", "Relatórios de uso", "Países, cidades, modos e aparelhos que mais usam o Zerezi.",
       abrindo(h, RelatorioUsoPage)},
      {"network-server-symbolic", "Servidores MCP", "Quais MCPs existem, se respondem e a habilidade de cada um.",
       painel(h, "mcps", "Servidores MCP")},
      {"system-users-symbolic", "Frota de agentes", "Quem trabalha na casa, por tipo e situação.",
       painel(h, "frota", "Frota de agentes")},
      {"media-flash-symbolic", "Motores", "A brenlo multimotor, na ordem em que é usada.",
       painel(h, "motores", "Motores")},
      {"security-high-symbolic", "Regras e ferramentas", "O conhecimento operacional que a frota segue.",
       painel(h, "regras", "Regras e ferramentas")},
      {"emblem-ok-symbolic", "Tarefas", "A fila de execuções, travas e histórico.", painel(h, "tarefas", "Tarefas")},
      {"x-office-presentation-symbolic", "Custos da casa",
       "Custo real de API, equivalente das assinaturas e tokens por modelo.", analytics(h, "custos")},
      {"emblem-system-symbolic", "Runtime", "Capacidades e infraestrutura do Zerezi.",
       painel(h, "runtime", "Runtime")},
  };
}

std::vector<admin_hub::DadosDoAtalho> gestao(const std::shared_ptr<Hub>& h) {
  return {
      {"avatar-default-symbolic", "Contas", "Localize pessoas, acompanhe o uso e revise acessos.",
       abrindo(h, AdminPage)},
      {"network-transmit-receive-symbolic", "Atividade ao vivo",
       "Veja presença, tokens, modelos e linguagens mais usados.", abrindo(h, AtividadeAdminPage)},
      {"x-office-document-symbolic", "Cobranças", "Consulte pagamentos e pendências sem alterar dados.",
       abrindo(h, FaturasAdminPage)},
      {"mail-unread-symbolic", "Relatos", "Leia os detalhes e decida o que segue para conserto.",
       abrindo(h, RelatosAdminPage)},
      {"emblem-favorite-symbolic", "Qualidade das respostas",
       "Compare avaliações por modelo e ambiente sem ler conversas.", abrindo(h, FeedbackAdminPage)},
  };
}

} // namespace admin_hub_page_detalhe

GtkWidget* AdminHubPage(AppState& estado) {
  using namespace admin_hub_page_detalhe;
  auto h = std::make_shared<Hub>(estado);
  h->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(h->raiz, "admin-hub");

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(barra, "admin-hub-barra");
  gtk_container_set_border_width(GTK_CONTAINER(barra), 12);
  GtkWidget* titulo = gtk_label_new(t("Administração"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);
  h->atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "admin-hub-atualizar", t("Atualizar"));
  gtk_box_pack_end(GTK_BOX(barra), h->atualizar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(h->raiz), barra, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* visao = gtk_label_new(t("Visão geral"));
  gtk_label_set_xalign(GTK_LABEL(visao), 0);
  estiloLocal(visao, "font-weight: bold; font-size: 1.15em;");
  gtk_box_pack_start(GTK_BOX(cabeca), visao, FALSE, FALSE, 0);
  h->marca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_valign(h->marca, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(cabeca), h->marca, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cabeca, FALSE, FALSE, 0);
  h->estadoDaCarga = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), h->estadoDaCarga, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     grupo("admin-hub-operacao", "Operação", "Infraestrutura e execução da casa.", operacao(h)),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     grupo("admin-hub-gestao", "Gestão", "Contas, receitas e atendimento.", gestao(h)), FALSE,
                     FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "admin-hub-rolagem");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(coluna, 1040));
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_box_pack_start(GTK_BOX(h->raiz), rolagem, TRUE, TRUE, 0);

  std::weak_ptr<Hub> fraca = h;
  gtk::aoClicar(h->atualizar, [fraca] { recarregar(fraca); });
  // F5 and Ctrl+R refresh too, as the button does while it is enabled.
  g_signal_connect_data(
      h->raiz, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* ev, gpointer d) -> gboolean {
        auto& fraca = *static_cast<std::weak_ptr<Hub>*>(d);
        auto h = fraca.lock();
        const bool ctrlR = (ev->state & GDK_CONTROL_MASK) && (ev->keyval == GDK_KEY_r || ev->keyval == GDK_KEY_R);
        if (!h || (ev->keyval != GDK_KEY_F5 && !ctrlR) || h->carregando) return FALSE;
        recarregar(fraca);
        return TRUE;
      }),
      new std::weak_ptr<Hub>(h), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Hub>*>(d); },
      GConnectFlags{});
  // The state lives as long as the page; a load ending after it changes nothing.
  g_object_set_data_full(G_OBJECT(h->raiz), "zerezi-admin-hub", new std::shared_ptr<Hub>(h),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Hub>*>(d); });
  gtk_widget_show_all(h->raiz);
  base::disparar(carregar(h), "carregar o painel da administração");
  return h->raiz;
}

} // namespace zerezi
