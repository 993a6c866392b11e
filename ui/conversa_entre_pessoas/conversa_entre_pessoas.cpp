#include "ui/conversa_entre_pessoas/conversa_entre_pessoas.hpp"

#include <gtk/gtk.h>

#include <atk/atk.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace conversa_entre_pessoas_detalhe {

struct Dia {
  int ano = 0, mes = 0, dia = 0;
  bool operator==(const Dia&) const = default;
};

Dia diaLocal(std::int64_t s) {
  GDateTime* d = g_date_time_new_from_unix_local(s);
  if (!d) return {};
  Dia r{g_date_time_get_year(d), g_date_time_get_month(d), g_date_time_get_day_of_month(d)};
  g_date_time_unref(d);
  return r;
}

void instalarEstilo() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      "label.conversa-separador { font-size: 11.5px; color: alpha(@theme_fg_color, 0.62);"
      " background-color: alpha(@theme_fg_color, 0.07); border-radius: 8px; padding: 5px 12px;"
      " margin: 10px 0; }"
      " .conversa-fundo { background-color: alpha(@theme_fg_color, 0.025); }");
}

struct Estado {
  OpcoesDaConversaEntrePessoas opcoes;
  GtkWidget* rolagem = nullptr;
  GtkWidget* lista = nullptr;
  bool noFim = true;
  int novasAbaixo = 0;
  GtkWidget* botao = nullptr; // the jump button, when asked for
  GtkWidget* selo = nullptr;
  // The rows of the last build by item id, with what they were drawn from.
  struct Feita {
    GtkWidget* linha = nullptr;
    std::string chave;
  };
  std::unordered_map<std::string, Feita> feitas;

  ~Estado() {
    // The button may outlive the thread in its caller's overlay.
    if (!botao) return;
    g_object_remove_weak_pointer(G_OBJECT(botao), reinterpret_cast<gpointer*>(&botao));
    g_object_set_data(G_OBJECT(botao), "conversa-estado", nullptr);
    gtk_widget_hide(botao);
  }
};

void mostrarBotao(Estado& e) {
  if (!e.botao) return;
  gtk_widget_set_visible(e.botao, !e.noFim);
  const std::string n = e.novasAbaixo > 99 ? "99+" : std::to_string(e.novasAbaixo);
  gtk_label_set_text(GTK_LABEL(e.selo), n.c_str());
  gtk_widget_set_visible(e.selo, e.novasAbaixo > 0);
}

Estado* estadoDe(GtkWidget* vista) {
  return static_cast<Estado*>(g_object_get_data(G_OBJECT(vista), "conversa-entre-pessoas"));
}

// Near the newest message: within 180 px of the bottom.
bool pertoDoFim(GtkWidget* rolagem) {
  GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  const double resto = gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a) - gtk_adjustment_get_value(a);
  return resto <= 180;
}

void irAoFim(GtkWidget* rolagem) {
  GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  gtk_adjustment_set_value(a, gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a));
}

// The jump button's way down: 220 ms, easing out.
struct Descida {
  double de = 0;
  gint64 inicio = -1;
};

double suavizar(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

void descerAnimado(GtkWidget* rolagem) {
  if (g_object_get_data(G_OBJECT(rolagem), "conversa-descida")) return;
  auto* d = new Descida;
  d->de = gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem)));
  g_object_set_data_full(G_OBJECT(rolagem), "conversa-descida", d, [](gpointer p) { delete static_cast<Descida*>(p); });
  gtk_widget_add_tick_callback(
      rolagem,
      [](GtkWidget* w, GdkFrameClock* relogio, gpointer) -> gboolean {
        auto* d = static_cast<Descida*>(g_object_get_data(G_OBJECT(w), "conversa-descida"));
        if (!d) return G_SOURCE_REMOVE;
        const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
        if (d->inicio < 0) d->inicio = agora;
        const double t = std::min(1.0, double(agora - d->inicio) / (220 * 1000));
        GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w));
        const double fim = gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a);
        gtk_adjustment_set_value(a, d->de + (fim - d->de) * suavizar(t));
        if (t < 1) return G_SOURCE_CONTINUE;
        g_object_set_data(G_OBJECT(w), "conversa-descida", nullptr);
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

// Holds a widget handed in across the emptying of the list, which may still
// show it from the last time.
struct Guarda {
  GtkWidget* w;
  Guarda(GtkWidget* w, GtkWidget* lista) : w(w) {
    if (!w) return;
    g_object_ref_sink(w);
    if (gtk_widget_get_parent(w) == lista) gtk_container_remove(GTK_CONTAINER(lista), w);
  }
  ~Guarda() {
    if (w) g_object_unref(w);
  }
  Guarda(const Guarda&) = delete;
  Guarda& operator=(const Guarda&) = delete;
};

GtkWidget* novaLinha(const OpcoesDaConversaEntrePessoas& o, std::size_t i, std::int64_t agora) {
  const ItemDaConversa& item = o.itens[i];
  const ItemDaConversa* anterior = i ? &o.itens[i - 1] : nullptr;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(linha, ("linha-" + item.id).c_str());
  gtk_widget_set_hexpand(linha, TRUE);
  if (!anterior || !mesmoDia(anterior->quando, item.quando)) {
    GtkWidget* s = SeparadorDaConversa(rotuloDoDia(item.quando, agora));
    gtk_widget_set_name(s, "conversa-dia");
    gtk_box_pack_start(GTK_BOX(linha), s, FALSE, FALSE, 0);
  }
  if (o.naoLidas > 0 && !o.primeiraNaoLida.empty() && item.id == o.primeiraNaoLida) {
    GtkWidget* s = SeparadorDaConversa(rotuloDeNaoLidas(o.naoLidas));
    gtk_widget_set_name(s, "conversa-nao-lidas");
    gtk_box_pack_start(GTK_BOX(linha), s, FALSE, FALSE, 0);
  }
  if (o.construirItem) {
    if (GtkWidget* w = o.construirItem(i, iniciaBloco(item, anterior)))
      gtk_box_pack_start(GTK_BOX(linha), w, FALSE, FALSE, 0);
  }
  return linha;
}

// Everything a row shows beside its item: the day label, the unread marker
// and the block start come from its neighbours.
std::string chaveDaLinha(const OpcoesDaConversaEntrePessoas& o, std::size_t i, std::int64_t agora) {
  const ItemDaConversa& item = o.itens[i];
  if (item.assinatura.empty()) return {};
  const ItemDaConversa* anterior = i ? &o.itens[i - 1] : nullptr;
  std::string k = item.assinatura;
  k += '\x1e';
  if (!anterior || !mesmoDia(anterior->quando, item.quando)) k += rotuloDoDia(item.quando, agora);
  k += '\x1e';
  if (o.naoLidas > 0 && item.id == o.primeiraNaoLida) k += std::to_string(o.naoLidas);
  k += '\x1e';
  k += iniciaBloco(item, anterior) ? '1' : '0';
  return k;
}

// Rows whose content did not change stay where they are: a new message
// arriving in a long thread builds one bubble, not all of them.
void montar(Estado& e) {
  const auto& o = e.opcoes;
  Guarda topo(o.topo, e.lista), atividade(o.atividade, e.lista), vazio(o.vazio, e.lista);
  const bool vazia = o.itens.empty() && !o.atividade;
  if (vazia) {
    e.feitas.clear();
    gtk::esvaziar(e.lista);
    GtkWidget* v = o.vazio ? o.vazio : gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_vexpand(v, TRUE);
    gtk_box_pack_start(GTK_BOX(e.lista), v, TRUE, TRUE, 0);
    gtk_widget_show_all(e.lista);
    return;
  }
  const std::int64_t agora = g_get_real_time() / G_USEC_PER_SEC;
  std::unordered_map<std::string, Estado::Feita> novas;
  std::vector<GtkWidget*> ordem;
  std::vector<GtkWidget*> feitasAgora;
  ordem.reserve(o.itens.size() + 2);
  if (o.topo) ordem.push_back(o.topo);
  for (std::size_t i = 0; i < o.itens.size(); ++i) {
    const std::string& id = o.itens[i].id;
    std::string chave = chaveDaLinha(o, i, agora);
    GtkWidget* linha = nullptr;
    if (!chave.empty() && !novas.contains(id)) {
      auto it = e.feitas.find(id);
      if (it != e.feitas.end() && it->second.chave == chave) {
        linha = it->second.linha;
        e.feitas.erase(it);
      }
    }
    if (!linha) {
      linha = novaLinha(o, i, agora);
      feitasAgora.push_back(linha);
    }
    // A repeated id is drawn each time and never kept.
    if (!chave.empty() && !novas.contains(id)) novas.emplace(id, Estado::Feita{linha, std::move(chave)});
    ordem.push_back(linha);
  }
  if (o.atividade) ordem.push_back(o.atividade);

  // What is no longer shown goes: old rows, an old top or activity widget.
  const std::unordered_set<GtkWidget*> ficam(ordem.begin(), ordem.end());
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(e.lista));
  for (GList* l = filhos; l; l = l->next)
    if (!ficam.contains(static_cast<GtkWidget*>(l->data))) gtk_widget_destroy(static_cast<GtkWidget*>(l->data));
  g_list_free(filhos);
  e.feitas = std::move(novas);

  for (GtkWidget* w : ordem)
    if (gtk_widget_get_parent(w) != e.lista) gtk_box_pack_start(GTK_BOX(e.lista), w, FALSE, FALSE, 0);
  // Reordering walks the list once per row: only when the order differs.
  GList* agoraFilhos = gtk_container_get_children(GTK_CONTAINER(e.lista));
  bool emOrdem = g_list_length(agoraFilhos) == ordem.size();
  std::size_t k = 0;
  for (GList* l = agoraFilhos; emOrdem && l; l = l->next, ++k) emOrdem = l->data == ordem[k];
  g_list_free(agoraFilhos);
  if (!emOrdem)
    for (std::size_t i = 0; i < ordem.size(); ++i) gtk_box_reorder_child(GTK_BOX(e.lista), ordem[i], static_cast<int>(i));
  for (GtkWidget* w : feitasAgora) gtk_widget_show_all(w);
  if (o.topo) gtk_widget_show_all(o.topo);
  if (o.atividade) gtk_widget_show_all(o.atividade);
  gtk_widget_show(e.lista);
}

// After the new rows have their height.
void seguirDepois(GtkWidget* rolagem) {
  g_object_ref(rolagem);
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer d) -> gboolean {
        auto* r = static_cast<GtkWidget*>(d);
        // Unless the person scrolled away meanwhile.
        Estado* e = estadoDe(r);
        if (e && e->noFim && gtk_widget_get_parent(r)) irAoFim(r);
        return G_SOURCE_REMOVE;
      },
      rolagem, g_object_unref);
}

} // namespace conversa_entre_pessoas_detalhe

bool mesmoDia(std::int64_t a, std::int64_t b) {
  using namespace conversa_entre_pessoas_detalhe;
  return diaLocal(a) == diaLocal(b);
}

bool iniciaBloco(const ItemDaConversa& item, const ItemDaConversa* anterior) {
  if (!anterior) return true;
  if (item.sistema || anterior->sistema) return true;
  if (item.autor != anterior->autor || item.minha != anterior->minha) return true;
  if (!mesmoDia(item.quando, anterior->quando)) return true;
  return std::llabs(item.quando - anterior->quando) > 300;
}

std::string rotuloDoDia(std::int64_t quando, std::int64_t agora) {
  GDateTime* q = g_date_time_new_from_unix_local(quando);
  GDateTime* a = g_date_time_new_from_unix_local(agora);
  std::string r;
  if (q && a) {
    GDate dq, da;
    g_date_clear(&dq, 1);
    g_date_clear(&da, 1);
    g_date_set_dmy(&dq, GDateDay(g_date_time_get_day_of_month(q)), GDateMonth(g_date_time_get_month(q)),
                   GDateYear(g_date_time_get_year(q)));
    g_date_set_dmy(&da, GDateDay(g_date_time_get_day_of_month(a)), GDateMonth(g_date_time_get_month(a)),
                   GDateYear(g_date_time_get_year(a)));
    const int dias = g_date_days_between(&dq, &da);
    if (dias == 0) {
      r = t("Hoje");
    } else if (dias == 1) {
      r = t("Ontem");
    } else {
      gchar* f = g_date_time_format(q, "%x");
      r = f ? f : "";
      g_free(f);
    }
  }
  if (q) g_date_time_unref(q);
  if (a) g_date_time_unref(a);
  return r;
}

int novasDeOutros(const std::vector<ItemDaConversa>& novos, const std::string& ultimoId) {
  auto it = std::find_if(novos.begin(), novos.end(), [&](const ItemDaConversa& i) { return i.id == ultimoId; });
  if (it == novos.end()) return 0;
  return int(std::count_if(it + 1, novos.end(), [](const ItemDaConversa& i) { return !i.minha && !i.sistema; }));
}

GtkWidget* BotaoDaUltimaMensagem(GtkWidget* vista) {
  using namespace conversa_entre_pessoas_detalhe;
  Estado* e = vista ? estadoDe(vista) : nullptr;
  if (!e) return nullptr;
  if (e->botao) return e->botao;
  const char* dica = t("Ir para a última mensagem");
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, "conversa-ultima");
  gtk_widget_set_tooltip_text(b, dica);
  if (AtkObject* a = gtk_widget_get_accessible(b)) atk_object_set_name(a, dica);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "conversa-ultima");
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(fila), gtk_image_new_from_icon_name("go-down-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                     FALSE, 0);
  e->selo = gtk_label_new("");
  gtk_widget_set_name(e->selo, "conversa-ultima-selo");
  gtk_widget_set_no_show_all(e->selo, TRUE);
  gtk_box_pack_start(GTK_BOX(fila), e->selo, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), fila);
  gtk_widget_set_halign(b, GTK_ALIGN_END);
  gtk_widget_set_valign(b, GTK_ALIGN_END);
  gtk_widget_set_margin_end(b, 12);
  gtk_widget_set_margin_bottom(b, 12);
  gtk_widget_show_all(fila);
  gtk_widget_set_no_show_all(b, TRUE);
  e->botao = b;
  g_object_add_weak_pointer(G_OBJECT(b), reinterpret_cast<gpointer*>(&e->botao));
  g_object_set_data(G_OBJECT(b), "conversa-estado", e);
  gtk::aoClicar(b, [b] {
    auto* es = static_cast<Estado*>(g_object_get_data(G_OBJECT(b), "conversa-estado"));
    if (!es) return;
    // Without animations the way down is a jump.
    gboolean animar = TRUE;
    g_object_get(gtk_widget_get_settings(es->rolagem), "gtk-enable-animations", &animar, nullptr);
    if (animar && gtk_widget_get_mapped(es->rolagem)) descerAnimado(es->rolagem);
    else irAoFim(es->rolagem);
  });
  mostrarBotao(*e);
  return b;
}

std::string rotuloDeNaoLidas(int naoLidas) {
  return std::to_string(naoLidas) + " " + (naoLidas == 1 ? t("mensagem não lida") : t("mensagens não lidas"));
}

GtkWidget* SeparadorDaConversa(const std::string& texto) {
  conversa_entre_pessoas_detalhe::instalarEstilo();
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_halign(l, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "conversa-separador");
  return l;
}

GtkWidget* ConversaEntrePessoas(OpcoesDaConversaEntrePessoas opcoes) {
  using namespace conversa_entre_pessoas_detalhe;
  instalarEstilo();
  auto* e = new Estado;
  e->rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(e->rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(e->rolagem, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(e->rolagem), "conversa-fundo");
  e->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->lista, "conversa-linha-do-tempo");
  gtk_widget_set_margin_start(e->lista, 10);
  gtk_widget_set_margin_end(e->lista, 10);
  gtk_widget_set_margin_top(e->lista, 8);
  gtk_widget_set_margin_bottom(e->lista, 12);
  gtk_container_add(GTK_CONTAINER(e->rolagem), e->lista);
  pintarFundoDaConversa(e->lista);
  g_object_set_data_full(G_OBJECT(e->rolagem), "conversa-entre-pessoas", e,
                         [](gpointer d) { delete static_cast<Estado*>(d); });
  GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(e->rolagem));
  g_signal_connect(a, "value-changed", G_CALLBACK(+[](GtkAdjustment*, gpointer d) {
                     auto* es = static_cast<Estado*>(d);
                     const bool antes = es->noFim;
                     es->noFim = pertoDoFim(es->rolagem);
                     if (es->noFim) es->novasAbaixo = 0;
                     if (antes != es->noFim || es->noFim) mostrarBotao(*es);
                   }),
                   e);
  // Growing content keeps the newest message in view while the person is there.
  g_signal_connect(a, "changed", G_CALLBACK(+[](GtkAdjustment*, gpointer d) {
                     auto* es = static_cast<Estado*>(d);
                     if (es->noFim) irAoFim(es->rolagem);
                   }),
                   e);
  e->opcoes = std::move(opcoes);
  montar(*e);
  seguirDepois(e->rolagem);
  return e->rolagem;
}

void definirConversaEntrePessoas(GtkWidget* vista, OpcoesDaConversaEntrePessoas opcoes) {
  using namespace conversa_entre_pessoas_detalhe;
  Estado* e = vista ? estadoDe(vista) : nullptr;
  if (!e) return;
  const auto& velhos = e->opcoes.itens;
  // The same newest message (an edit, a tick, a reaction): no jump.
  const bool novaNoFim =
      !velhos.empty() && !opcoes.itens.empty() && velhos.back().id != opcoes.itens.back().id;
  const bool seguir = e->noFim && novaNoFim;
  if (!seguir && !velhos.empty() && !opcoes.itens.empty() && velhos.back().id != opcoes.itens.back().id) {
    e->novasAbaixo += novasDeOutros(opcoes.itens, velhos.back().id);
    mostrarBotao(*e);
  }
  e->opcoes = std::move(opcoes);
  montar(*e);
  if (seguir) seguirDepois(e->rolagem);
}

} // namespace zerezi
