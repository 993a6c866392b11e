#include "ui/painel_admin_page/painel_admin_page.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "textos/idioma.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/painel_admin_page/painel_admin.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace painel_admin {

namespace pagina_detalhe {

void disparar(const std::shared_ptr<Painel>& p) { base::disparar(p->carregar(), "carregar uma seção do painel"); }

// Runs `f` on every "toggled" that turns `botao` on.
void aoLigar(GtkWidget* botao, std::function<void()> f) {
  g_signal_connect_data(
      botao, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
        if (gtk_toggle_button_get_active(b)) (*static_cast<std::function<void()>*>(d))();
      }),
      new std::function<void()>(std::move(f)),
      [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});
}

struct Opcao {
  const char* valor;
  const char* rotulo;
};

// A row of linked toggle segments, one per option, the `atual` one pressed.
// The handlers are connected once every segment stands, so building fires
// nothing.
GtkWidget* segmentos(const char* prefixo, std::initializer_list<Opcao> opcoes, const std::string& atual, bool chips,
                     std::function<void(const std::string&)> escolher) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, chips ? 6 : 0);
  gtk_widget_set_name(caixa, prefixo);
  gtk_widget_set_halign(caixa, GTK_ALIGN_START);
  if (!chips) gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "linked");
  GtkWidget* anterior = nullptr;
  std::vector<std::pair<GtkWidget*, std::string>> botoes;
  for (const Opcao& o : opcoes) {
    GtkWidget* b =
        gtk_radio_button_new_with_label_from_widget(anterior ? GTK_RADIO_BUTTON(anterior) : nullptr, t(o.rotulo));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, (std::string(prefixo) + "-" + o.valor).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), atual == o.valor);
    if (chips) estiloLocal(b, "border-radius: 16px; padding: 2px 12px;");
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
    botoes.emplace_back(b, o.valor);
    anterior = b;
  }
  // The choice redraws the page, so it waits for the segment's own signal to end.
  for (auto& [b, valor] : botoes) aoLigar(b, [escolher, v = valor] { depois([escolher, v] { escolher(v); }); });
  return caixa;
}

bool temChips(const Painel& p) {
  const std::string& s = p.secao;
  return s == "frota" || s == "motores" || s == "tarefas" || s == "mcps" ||
         (s == "regras" && p.abaRegras == "personalizadas");
}

const char* rotuloDoAdicionar(const std::string& secao) {
  if (secao == "frota") return "Adicionar agente";
  if (secao == "motores") return "Adicionar motor";
  if (secao == "regras") return "Adicionar regra";
  if (secao == "mcps") return "Adicionar servidor MCP";
  return nullptr;
}

void desenharFaixa(Painel& p, std::size_t visiveis, std::size_t total) {
  gtk::esvaziar(p.faixa);
  const bool gestao = !p.capacidades().empty();
  GtkWidget* icone = gtk_image_new_from_icon_name(
      gestao ? "security-high-symbolic" : "network-transmit-receive-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  estiloLocal(icone, "color: @theme_selected_bg_color;");
  gtk_box_pack_start(GTK_BOX(p.faixa), icone, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(
      gestao ? t("Gestão administrativa protegida. As alterações são aplicadas e auditadas na fonte oficial.")
             : t("Telemetria operacional em tempo real. Esta seção não altera a origem dos dados."));
  gtk_widget_set_name(texto, "painel-admin-faixa-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_box_pack_start(GTK_BOX(p.faixa), texto, TRUE, TRUE, 0);
  GtkWidget* contagem = AdminStatusTag(adminResultCount(visiveis, total), AdminTone::neutral);
  gtk_widget_set_name(contagem, "painel-admin-contagem");
  gtk_widget_set_valign(contagem, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(p.faixa), contagem, FALSE, FALSE, 0);
  gtk_widget_show_all(p.faixa);
}

void desenharVistas(Painel& p, std::vector<GtkWidget*> vistas, std::size_t visiveis) {
  gtk::esvaziar(p.vistas);
  std::weak_ptr<Painel> fraca = p.weak_from_this();
  if (p.secao == "regras") {
    GtkWidget* abas = segmentos("painel-regras",
                                {{"personalizadas", "Regras personalizadas"},
                                 {"protegidas", "Regras protegidas"},
                                 {"ferramentas", "Ferramentas de código"}},
                                p.abaRegras, false, [fraca](const std::string& v) {
                                  auto q = fraca.lock();
                                  if (!q || q->abaRegras == v) return;
                                  q->abaRegras = v;
                                  q->filtro = "todos";
                                  q->redesenhar();
                                });
    gtk_box_pack_start(GTK_BOX(p.vistas), abas, FALSE, FALSE, 0);
  }
  if (temChips(p)) {
    GtkWidget* chips = segmentos("painel-filtro", {{"todos", "todos"}, {"ativos", "ativos"}, {"atencao", "atenção"}},
                                 p.filtro, true, [fraca](const std::string& v) {
                                   auto q = fraca.lock();
                                   if (!q || q->filtro == v) return;
                                   q->filtro = v;
                                   q->redesenhar();
                                 });
    gtk_box_pack_start(GTK_BOX(p.vistas), chips, FALSE, FALSE, 0);
  }
  for (GtkWidget* v : vistas) gtk_box_pack_start(GTK_BOX(p.vistas), v, FALSE, FALSE, 0);
  if (visiveis == 0) {
    GtkWidget* vazio = AdminEmptyState("action-unavailable-symbolic", t("Nenhum item corresponde aos filtros."),
                                       t("Limpe a busca ou escolha outro estado."));
    gtk_widget_set_name(vazio, "painel-admin-vazio");
    gtk_box_pack_start(GTK_BOX(p.vistas), vazio, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(p.vistas);
}

GtkWidget* rotuloCentrado(const char* nome) {
  GtkWidget* l = gtk_label_new("");
  gtk_widget_set_name(l, nome);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
  gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  gtk_widget_set_halign(l, GTK_ALIGN_CENTER);
  return l;
}

} // namespace pagina_detalhe

// Exactly one of: progress, the failure with its retry, "nothing here", the
// section.
void Painel::redesenhar() {
  if (!aberta || !raiz) return;
  gtk_widget_set_sensitive(atualizar, !carregando);
  if (adicionar) {
    gtk_widget_set_visible(adicionar, pode("add"));
    gtk_widget_set_sensitive(adicionar, ocupado.empty());
  }
  gtk_widget_set_visible(giro, carregando);
  if (carregando)
    gtk_spinner_start(GTK_SPINNER(giro));
  else
    gtk_spinner_stop(GTK_SPINNER(giro));
  const bool comErro = !carregando && !erro.empty();
  gtk::definirTexto(textoDaFalha, erro);
  gtk_widget_set_visible(falha, comErro);
  std::vector<GtkWidget*> desenhadas;
  if (!carregando && !comErro) desenhadas = desenho(*this);
  const bool nadaAqui = !carregando && !comErro && desenhadas.empty();
  gtk_widget_set_visible(nada, nadaAqui);
  const bool mostrarSecao = !carregando && !comErro && !nadaAqui;
  if (mostrarSecao) {
    const auto itens = itensDaSecao(*this);
    const std::size_t visiveis = filtrar(itens).size();
    pagina_detalhe::desenharFaixa(*this, visiveis, itens.size());
    pagina_detalhe::desenharVistas(*this, std::move(desenhadas), visiveis);
  } else {
    for (GtkWidget* w : desenhadas) gtk_widget_destroy(w);
    gtk::esvaziar(vistas);
    gtk::esvaziar(faixa);
  }
  gtk_widget_set_visible(conteudo, mostrarSecao);
}

} // namespace painel_admin

GtkWidget* PainelAdminPage(AppState& estado, const std::string& secao, const std::string& titulo) {
  using namespace painel_admin;
  auto p = std::make_shared<Painel>(estado, secao, titulo);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "painel-admin");

  GtkWidget* barra = barraDeTituloAdmin(titulo.c_str(), "painel-admin-titulo", "painel-admin-atualizar", &p->atualizar);
  if (const char* rotulo = pagina_detalhe::rotuloDoAdicionar(secao)) {
    p->adicionar = gtk_button_new_with_label(t(rotulo));
    gtk_widget_set_name(p->adicionar, "painel-admin-adicionar");
    gtk_button_set_image(GTK_BUTTON(p->adicionar),
                         gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(p->adicionar), TRUE);
    gtk_widget_set_no_show_all(p->adicionar, TRUE);
    gtk_box_pack_end(GTK_BOX(barra), p->adicionar, FALSE, FALSE, 0);
    std::weak_ptr<Painel> fraca = p;
    gtk::aoClicar(p->adicionar, [fraca] {
      auto q = fraca.lock();
      if (!q || !q->ocupado.empty()) return;
      if (q->secao == "frota")
        adicionarAgente(*q);
      else if (q->secao == "motores")
        adicionarMotor(*q);
      else if (q->secao == "regras")
        adicionarRegra(*q);
      else if (q->secao == "mcps")
        adicionarServidorMcp(*q);
    });
  }
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);

  p->giro = gtk::giroDeCarregamento("painel-admin-carregando", t("Carregando..."));
  gtk_widget_set_halign(p->giro, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(p->giro, 48);
  gtk_widget_set_no_show_all(p->giro, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->giro, FALSE, FALSE, 0);

  p->falha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_margin_top(p->falha, 48);
  gtk_widget_set_no_show_all(p->falha, TRUE);
  p->textoDaFalha = pagina_detalhe::rotuloCentrado("painel-admin-erro");
  estiloLocal(p->textoDaFalha, "color: @error_color;");
  gtk_box_pack_start(GTK_BOX(p->falha), p->textoDaFalha, FALSE, FALSE, 0);
  GtkWidget* tentar = gtk_button_new_with_label(t("Tentar novamente"));
  gtk_widget_set_name(tentar, "painel-admin-tentar");
  gtk_widget_set_halign(tentar, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(p->falha), tentar, FALSE, FALSE, 0);
  gtk_widget_show(p->textoDaFalha);
  gtk_widget_show(tentar);
  gtk_box_pack_start(GTK_BOX(coluna), p->falha, FALSE, FALSE, 0);

  p->nada = pagina_detalhe::rotuloCentrado("painel-admin-nada");
  gtk_label_set_text(GTK_LABEL(p->nada), t("Nada para mostrar aqui agora."));
  gtk_widget_set_margin_top(p->nada, 48);
  gtk_widget_set_no_show_all(p->nada, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->nada, FALSE, FALSE, 0);

  p->conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(p->conteudo, "painel-admin-conteudo");
  gtk_widget_set_no_show_all(p->conteudo, TRUE);
  p->faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(p->faixa, "painel-admin-faixa");
  estiloLocal(p->faixa, "border: 1px solid alpha(@borders, 0.7); border-radius: 12px; padding: 10px 12px;"
                        "background-color: alpha(@theme_selected_bg_color, 0.06);");
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->faixa, FALSE, FALSE, 0);

  GtkWidget* filtro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  p->campoDeBusca = gtk_search_entry_new();
  gtk_widget_set_name(p->campoDeBusca, "painel-admin-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->campoDeBusca), t("Filtrar esta seção"));
  atk_object_set_name(gtk_widget_get_accessible(p->campoDeBusca), t("Filtrar esta seção"));
  gtk_box_pack_start(GTK_BOX(filtro), p->campoDeBusca, TRUE, TRUE, 0);
  p->limpar = gtk_button_new_with_label(t("Limpar"));
  gtk_widget_set_name(p->limpar, "painel-admin-limpar");
  gtk_widget_set_no_show_all(p->limpar, TRUE);
  gtk_box_pack_start(GTK_BOX(filtro), p->limpar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->conteudo), filtro, FALSE, FALSE, 0);
  gtk_widget_show_all(filtro);

  p->vistas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(p->vistas, "painel-admin-secao");
  gtk_box_pack_start(GTK_BOX(p->conteudo), p->vistas, FALSE, FALSE, 0);
  gtk_widget_show(p->faixa);
  gtk_widget_show(p->vistas);
  gtk_box_pack_start(GTK_BOX(coluna), p->conteudo, FALSE, FALSE, 0);

  GtkWidget* rolagem = corpoRolavelAdmin(p->raiz, "painel-admin-rolagem", coluna, 1080);

  std::weak_ptr<Painel> fraca = p;
  auto recarregar = [fraca] {
    if (auto q = fraca.lock(); q && q->aberta) pagina_detalhe::disparar(q);
  };
  gtk::aoClicar(p->atualizar, recarregar);
  gtk::aoClicar(tentar, recarregar);
  gtk::aoClicar(p->limpar, [fraca] {
    if (auto q = fraca.lock()) gtk_entry_set_text(GTK_ENTRY(q->campoDeBusca), "");
  });
  g_signal_connect_data(
      p->campoDeBusca, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
        auto q = static_cast<std::weak_ptr<Painel>*>(d)->lock();
        if (!q || !q->aberta) return;
        q->busca = gtk_entry_get_text(GTK_ENTRY(e));
        gtk_widget_set_visible(q->limpar, !q->busca.empty());
        q->redesenhar();
      }),
      new std::weak_ptr<Painel>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Painel>*>(d); },
      GConnectFlags{});
  // Wider side margins on a wide window.
  g_signal_connect(rolagem, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer c) {
                     const guint borda = a->width > 700 ? 24 : 12;
                     if (gtk_container_get_border_width(GTK_CONTAINER(c)) != borda)
                       gtk_container_set_border_width(GTK_CONTAINER(c), borda);
                   }),
                   coluna);
  // Pulling past the top loads again, as the refresh button does.
  g_signal_connect_data(
      rolagem, "edge-overshot", G_CALLBACK(+[](GtkScrolledWindow*, GtkPositionType lado, gpointer d) {
        auto q = static_cast<std::weak_ptr<Painel>*>(d)->lock();
        if (q && q->aberta && lado == GTK_POS_TOP && !q->carregando) pagina_detalhe::disparar(q);
      }),
      new std::weak_ptr<Painel>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Painel>*>(d); },
      GConnectFlags{});
  // Loads and actions hold the state; once the page is gone they only end.
  g_signal_connect_data(
      p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        if (auto q = static_cast<std::weak_ptr<Painel>*>(d)->lock()) {
          q->aberta = false;
          q->raiz = nullptr;
        }
      }),
      new std::weak_ptr<Painel>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Painel>*>(d); },
      GConnectFlags{});
  g_object_set_data_full(G_OBJECT(p->raiz), "painel-admin", new std::shared_ptr<Painel>(p),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Painel>*>(d); });
  gtk_widget_show_all(p->raiz);
  pagina_detalhe::disparar(p);
  return p->raiz;
}

} // namespace zerezi
