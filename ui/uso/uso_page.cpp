#include "ui/uso/uso_page.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/dialogos/faixa_de_datas.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/uso/pagina_do_uso.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace uso {

using nlohmann::json;

namespace {

const char* kSemConta = "Entre na sua conta para ver o seu uso.";

void avisar(const PaginaDoUso& p, const std::string& texto) {
  AvisoNoTopo a;
  a.texto = texto;
  avisarNoTopo(p.raiz, std::move(a));
}

dialogos::DiaDoCalendario paraCalendario(const Dia& d) { return {d.ano, d.mes, d.dia}; }
Dia doCalendario(const dialogos::DiaDoCalendario& d) { return {d.ano, d.mes, d.dia}; }

std::string diaSemAno(const Dia& d) {
  const std::chrono::year_month_day ymd{std::chrono::year{d.ano}, std::chrono::month{static_cast<unsigned>(d.mes)},
                                        std::chrono::day{static_cast<unsigned>(d.dia)}};
  return formatos::formatarData(std::chrono::local_days{ymd}, {.incluirAno = false});
}

void trocarJanela(const std::shared_ptr<PaginaDoUso>& p, Janela nova) {
  p->janela = nova;
  agendar(p);
  if (!p->dadosDados) base::disparar(carregar(p), "carregar o uso");
}

base::Tarefa<void> escolherFaixa(std::shared_ptr<PaginaDoUso> p) {
  WidgetVivo vivo(p->raiz);
  const Dia agora = hoje();
  const Dia primeiro = diaDeslocado(agora, -31536000);
  dialogos::OpcoesDaFaixa o;
  o.primeiro = paraCalendario(primeiro);
  o.ultimo = paraCalendario(agora);
  o.ajuda = t("Escolha o período");
  if (p->faixa) o.inicial = dialogos::FaixaDoCalendario{paraCalendario(p->faixa->inicio), paraCalendario(p->faixa->fim)};
  auto escolha = dialogos::escolherFaixaDeDatas(p->raiz, std::move(o));
  auto faixa = co_await std::move(escolha);
  if (!faixa || !vivo || p->fechada) co_return;
  p->faixa = FaixaDeDias{doCalendario(faixa->inicio), doCalendario(faixa->fim)};
  trocarJanela(p, Janela::personalizado);
}

GtkWidget* chip(const char* nome, const std::string& rotulo, bool selecionado, const char* icone,
                std::function<void()> f) {
  GtkWidget* b = gtk_toggle_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), selecionado);
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  estiloLocal(b, "border-radius: 999px; padding: 2px 12px;");
  gtk::aoClicar(b, std::move(f));
  return b;
}

GtkWidget* filtroDeJanela(const std::shared_ptr<PaginaDoUso>& p) {
  std::weak_ptr<PaginaDoUso> fraca = p;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(linha, "uso-janelas");
  gtk_container_set_border_width(GTK_CONTAINER(linha), 8);
  const std::pair<Janela, const char*> opcoes[] = {
      {Janela::dia, "uso-janela-dia"}, {Janela::semana, "uso-janela-semana"}, {Janela::mes, "uso-janela-mes"}};
  const char* rotulos[] = {"Hoje", "7 dias", "30 dias"};
  for (int i = 0; i < 3; ++i) {
    const Janela j = opcoes[i].first;
    gtk_box_pack_start(GTK_BOX(linha), chip(opcoes[i].second, t(rotulos[i]), p->janela == j, nullptr, [fraca, j] {
                         if (auto p = fraca.lock()) trocarJanela(p, j);
                       }),
                       FALSE, FALSE, 0);
  }
  const bool custom = p->janela == Janela::personalizado;
  const std::string rotulo = custom && p->faixa ? diaSemAno(p->faixa->inicio) + " – " + diaSemAno(p->faixa->fim)
                                                : std::string(t("Personalizado"));
  gtk_box_pack_start(GTK_BOX(linha), chip("uso-janela-personalizado", rotulo, custom, "x-office-calendar-symbolic", [fraca] {
                       if (auto p = fraca.lock()) {
                         agendar(p); // the chip's own toggle is undone
                         base::disparar(escolherFaixa(p), "escolher o período do uso");
                       }
                     }),
                     FALSE, FALSE, 0);
  GtkWidget* rolagemDosChips = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagemDosChips), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagemDosChips), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagemDosChips), linha);
  return rolagemDosChips;
}

GtkWidget* centrado(GtkWidget* w) {
  gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(w, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(w, TRUE);
  return w;
}

// "Cancelar" or "Usar redefinição" under a restart icon; true only for the latter.
base::Tarefa<bool> confirmarRedefinicao(GtkWidget* origem) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "uso-confirmar-redefinicao");
  gtk_window_set_title(GTK_WINDOW(d), t("Usar redefinição completa?"));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  if (GtkWidget* topo = gtk_widget_get_toplevel(origem); GTK_IS_WINDOW(topo))
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* icone = gtk_image_new_from_icon_name("view-refresh-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  GtkWidget* titulo = gtk_label_new(t("Usar redefinição completa?"));
  gtk_widget_set_name(titulo, "dialogo-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  GtkWidget* texto = gtk_label_new(
      t("Os limites correntes recomeçam agora. Seu histórico, plano, saldo e cobrança não serão apagados."));
  gtk_widget_set_name(texto, "dialogo-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 48);
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), texto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), linha, TRUE, TRUE, 0);
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL), "uso-redefinicao-cancelar");
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), t("Usar redefinição"), GTK_RESPONSE_OK);
  gtk_widget_set_name(sim, "uso-redefinicao-sim");
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "suggested-action");
  gtk_widget_show_all(area);
  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  co_return resposta == GTK_RESPONSE_OK;
}

} // namespace

void agendar(const std::shared_ptr<PaginaDoUso>& p) {
  if (p->espera || p->fechada) return;
  auto* fraca = new std::weak_ptr<PaginaDoUso>(p);
  p->espera = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        if (auto p = static_cast<std::weak_ptr<PaginaDoUso>*>(d)->lock()) {
          p->espera = 0;
          reconstruir(p);
        }
        return G_SOURCE_REMOVE;
      },
      fraca, [](gpointer d) { delete static_cast<std::weak_ptr<PaginaDoUso>*>(d); });
}

GtkWidget* rolagem(const std::vector<GtkWidget*>& filhos, const char* nome, int margem) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  for (GtkWidget* f : filhos) gtk_box_pack_start(GTK_BOX(coluna), f, FALSE, FALSE, 0);
  gtk_widget_set_margin_top(coluna, 12);
  gtk_widget_set_margin_bottom(coluna, 24);
  gtk_widget_set_margin_start(coluna, margem);
  gtk_widget_set_margin_end(coluna, margem);
  GtkWidget* miolo = Miolo(coluna, 920);
  GtkWidget* r = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(r, nome);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(r), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(r, TRUE);
  gtk_container_add(GTK_CONTAINER(r), miolo);
  return r;
}

void reconstruir(const std::shared_ptr<PaginaDoUso>& p) {
  if (p->fechada) return;
  gtk::esvaziar(p->corpo);
  gtk_widget_set_visible(p->atualizar, p->uso.has_value());
  if (!p->uso) {
    GtkWidget* w = nullptr;
    if (!p->erro.empty()) {
      w = gtk_label_new(p->erro.c_str());
      gtk_widget_set_name(w, "uso-erro");
      gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
      gtk_label_set_selectable(GTK_LABEL(w), TRUE);
      gtk_label_set_justify(GTK_LABEL(w), GTK_JUSTIFY_CENTER);
    } else {
      w = gtk_spinner_new();
      gtk_widget_set_name(w, "uso-carregando");
      gtk_widget_set_size_request(w, 32, 32);
      atk_object_set_name(gtk_widget_get_accessible(w), t("Carregando..."));
      gtk_spinner_start(GTK_SPINNER(w));
    }
    gtk_box_pack_start(GTK_BOX(p->corpo), centrado(w), TRUE, TRUE, 0);
    gtk_widget_show_all(p->corpo);
    return;
  }
  const json& uso = *p->uso;
  GtkWidget* pilha = gtk_stack_new();
  gtk_widget_set_name(pilha, "uso-abas");
  gtk_stack_set_transition_type(GTK_STACK(pilha), GTK_STACK_TRANSITION_TYPE_SLIDE_LEFT_RIGHT);
  GtkWidget* topo = gtk_widget_get_toplevel(p->raiz);
  const int largura = GTK_IS_WINDOW(topo) ? gtk_widget_get_allocated_width(topo) : 0;
  const int margem = largura >= 900 ? 28 : 16;
  gtk_stack_add_titled(GTK_STACK(pilha), abaResumo(p, uso, margem), "resumo", t("Resumo"));
  gtk_stack_add_titled(GTK_STACK(pilha), abaModelos(uso, margem), "modelos", t("Modelos"));
  gtk_stack_add_titled(GTK_STACK(pilha), abaCustos(uso, margem), "custos", t("Custos"));
  GtkWidget* seletor = gtk_stack_switcher_new();
  gtk_widget_set_name(seletor, "uso-seletor-de-abas");
  gtk_widget_set_halign(seletor, GTK_ALIGN_CENTER);
  gtk_stack_switcher_set_stack(GTK_STACK_SWITCHER(seletor), GTK_STACK(pilha));
  atk_object_set_name(gtk_widget_get_accessible(seletor), t("Uso e limites"));
  gtk_box_pack_start(GTK_BOX(p->corpo), seletor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->corpo), filtroDeJanela(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->corpo), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->corpo), pilha, TRUE, TRUE, 0);
  gtk_widget_show_all(p->corpo);
  gtk_stack_set_visible_child_name(GTK_STACK(pilha), p->aba.c_str());
  std::weak_ptr<PaginaDoUso> fraca = p;
  g_signal_connect_data(
      pilha, "notify::visible-child-name", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
        const char* nome = gtk_stack_get_visible_child_name(GTK_STACK(s));
        if (auto p = static_cast<std::weak_ptr<PaginaDoUso>*>(d)->lock(); p && nome) p->aba = nome;
      }),
      new std::weak_ptr<PaginaDoUso>(fraca),
      [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<PaginaDoUso>*>(d); }, GConnectFlags{});
}

base::Tarefa<void> carregar(std::shared_ptr<PaginaDoUso> p) {
  WidgetVivo vivo(p->raiz);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  if (!p->fechada) p->erro.clear();
  const int minha = ++p->pedidos;
  std::optional<json> resposta;
  std::string falha;
  try {
    auto pedidoDoCliente = sincronizacaoDaConta(p->estado).clienteDaConta();
    auto cliente = co_await std::move(pedidoDoCliente);
    if (!cliente) {
      falha = t(kSemConta);
    } else {
      const bool comFaixa = p->janela == Janela::personalizado && p->faixa;
      auto pedido = comFaixa ? cliente->uso(std::nullopt, chaveDoDia(p->faixa->inicio), chaveDoDia(p->faixa->fim))
                             : cliente->uso(p->diasDaJanela());
      resposta = co_await std::move(pedido);
    }
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo || p->fechada || !guarda.atual(antes)) co_return;
  if (resposta && minha == p->pedidos) {
    p->uso = resposta->is_object() ? *resposta : json::object();
  } else if (!resposta) {
    // Shown only while there are no figures; later failures leave them.
    p->erro = falha;
  }
  reconstruir(p);
}

base::Tarefa<void> usarRedefinicao(std::shared_ptr<PaginaDoUso> p, json redefinicao) {
  const std::string id = texto(redefinicao, "id");
  if (id.empty() || p->redimindo) co_return;
  WidgetVivo vivo(p->raiz);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  auto pergunta = confirmarRedefinicao(p->raiz);
  const bool sim = co_await std::move(pergunta);
  if (!sim || !vivo || p->fechada || p->redimindo) co_return;
  p->redimindo = id;
  // Resumed from the loop, not inside the button's signal.
  reconstruir(p);
  bool ok = false;
  std::string falha;
  try {
    auto pedidoDoCliente = sincronizacaoDaConta(p->estado).clienteDaConta();
    auto cliente = co_await std::move(pedidoDoCliente);
    if (!cliente) {
      falha = t(kSemConta);
    } else {
      auto pedido = cliente->usarRedefinicaoUso(id);
      co_await std::move(pedido);
      ok = true;
    }
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo || p->fechada) co_return;
  if (!guarda.atual(antes)) {
    p->redimindo.reset();
    reconstruir(p);
    co_return;
  }
  if (ok) {
    avisar(*p, t("Limites redefinidos com sucesso."));
    auto recarga = carregar(p);
    co_await std::move(recarga);
  } else {
    avisar(*p, falha);
  }
  if (!vivo || p->fechada) co_return;
  p->redimindo.reset();
  reconstruir(p);
}

} // namespace uso

namespace {

GtkWidget* montar(AppState& estado, std::optional<nlohmann::json> dados) {
  using namespace uso;
  auto p = std::make_shared<PaginaDoUso>(estado);
  p->dadosDados = dados.has_value();
  p->uso = std::move(dados);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "uso_page");
  gtk_widget_set_can_focus(p->raiz, TRUE);

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(barra, "uso-barra");
  gtk_container_set_border_width(GTK_CONTAINER(barra), 12);
  GtkWidget* titulo = gtk_label_new(t("Uso e limites"));
  gtk_widget_set_name(titulo, "uso-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);
  p->atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "uso-atualizar", t("Atualizar"));
  gtk_widget_set_no_show_all(p->atualizar, TRUE);
  gtk_box_pack_end(GTK_BOX(barra), p->atualizar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);

  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_vexpand(p->corpo, TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->corpo, TRUE, TRUE, 0);

  std::weak_ptr<PaginaDoUso> fraca = p;
  gtk::aoClicar(p->atualizar, [fraca] {
    if (auto p = fraca.lock()) base::disparar(carregar(p), "carregar o uso");
  });
  // The pull to refresh of a touch list, from the keyboard; only once there
  // are figures, as the refresh button.
  g_signal_connect_data(
      p->raiz, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* k, gpointer d) -> gboolean {
        const bool ctrlR = (k->state & GDK_CONTROL_MASK) && (k->keyval == GDK_KEY_r || k->keyval == GDK_KEY_R);
        if (k->keyval != GDK_KEY_F5 && !ctrlR) return FALSE;
        auto p = static_cast<std::weak_ptr<PaginaDoUso>*>(d)->lock();
        if (!p || !p->uso) return FALSE;
        base::disparar(carregar(p), "carregar o uso");
        return TRUE;
      }),
      new std::weak_ptr<PaginaDoUso>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<PaginaDoUso>*>(d); },
      GConnectFlags{});
  // Loads and redemptions that end after the page closed change nothing.
  g_signal_connect_data(
      p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto& p = *static_cast<std::shared_ptr<PaginaDoUso>*>(d);
        p->fechada = true;
        if (p->espera) g_source_remove(p->espera);
        p->espera = 0;
      }),
      new std::shared_ptr<PaginaDoUso>(p),
      [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<PaginaDoUso>*>(d); }, GConnectFlags{});
  reconstruir(p);
  gtk_widget_show_all(p->raiz);
  if (!p->dadosDados) base::disparar(carregar(p), "carregar o uso");
  return p->raiz;
}

} // namespace

GtkWidget* UsoPage::criar(AppState& estado) { return montar(estado, std::nullopt); }

GtkWidget* UsoPage::criar(AppState& estado, const nlohmann::json& dadosIniciais) {
  return montar(estado, dadosIniciais);
}

} // namespace zerezi
