#include "ui/governanca/historico_permissoes.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <set>

#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"
#include "ui/governanca/permissoes_page_privado.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

std::string histMinusculas(const std::string& s) {
  gchar* baixo = g_utf8_strdown(s.c_str(), static_cast<gssize>(s.size()));
  std::string r = baixo;
  g_free(baixo);
  return r;
}

std::string histAparar(const std::string& s) {
  const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t a = 0, b = s.size();
  while (a < b && branco(s[a])) ++a;
  while (b > a && branco(s[b - 1])) --b;
  return s.substr(a, b - a);
}

constexpr FiltroDoHistorico kFiltros[] = {FiltroDoHistorico::todos, FiltroDoHistorico::realizados,
                                          FiltroDoHistorico::bloqueados};

const char* histRotuloDoFiltro(FiltroDoHistorico f) {
  switch (f) {
  case FiltroDoHistorico::todos: return "Todos";
  case FiltroDoHistorico::realizados: return "Realizados";
  case FiltroDoHistorico::bloqueados: return "Bloqueados";
  }
  return "Todos";
}

const char* histNomeDoFiltro(FiltroDoHistorico f) {
  switch (f) {
  case FiltroDoHistorico::todos: return "filtro-todos";
  case FiltroDoHistorico::realizados: return "filtro-realizados";
  case FiltroDoHistorico::bloqueados: return "filtro-bloqueados";
  }
  return "filtro-todos";
}

struct Historico {
  GtkWidget* raiz = nullptr;
  GtkWidget* limpar = nullptr;
  GtkWidget* barra = nullptr;
  GtkWidget* busca = nullptr;
  GtkWidget* capacidade = nullptr;
  GtkWidget* status[3] = {};
  GtkWidget* paginadorTopo = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* paginadorBaixo = nullptr;
  std::string filtroCapacidade;
  FiltroDoHistorico filtro = FiltroDoHistorico::todos;
  int pagina = 0;
  bool lendo = false;
  bool estreito = false;
  guint ocioso = 0;
  guint arrumar = 0;
  base::Ouvivel::Id ouvinte = 0;
  base::Ouvivel::Id ouvinteDosProjetos = 0;
  std::unique_ptr<base::EscopoDeTarefas> tarefas = std::make_unique<base::EscopoDeTarefas>();
};

void histDesenhar(Historico& h);

// Draws from the loop: the control that asked may be one the draw replaces.
void histAgendar(Historico& h) {
  if (h.ocioso) return;
  h.ocioso = g_idle_add(+[](gpointer d) -> gboolean {
    auto* h = static_cast<Historico*>(d);
    h->ocioso = 0;
    histDesenhar(*h);
    return G_SOURCE_REMOVE;
  }, &h);
}

void histMudarFiltro(Historico& h) {
  if (h.lendo) return;
  h.pagina = 0;
  histAgendar(h);
}

void histLimparFiltros(Historico& h) {
  h.lendo = true;
  gtk_entry_set_text(GTK_ENTRY(h.busca), "");
  h.filtroCapacidade.clear();
  h.filtro = FiltroDoHistorico::todos;
  h.lendo = false;
  histMudarFiltro(h);
}

GtkWidget* histRotulo(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}

// The pager row: range, previous, page n/m, next.
void histPaginador(Historico& h, GtkWidget* lugar, int pagina, int paginas, std::size_t total) {
  gtk::esvaziar(lugar);
  const std::size_t primeiro = total ? static_cast<std::size_t>(pagina) * kRegistrosPorPagina + 1 : 0;
  const std::size_t ultimo = total ? std::min(primeiro + kRegistrosPorPagina - 1, total) : 0;
  const std::string faixa =
      std::to_string(primeiro) + "–" + std::to_string(ultimo) + " " + t("de") + " " + std::to_string(total);
  gtk_box_pack_start(GTK_BOX(lugar), histRotulo(faixa, "paginador-faixa"), TRUE, TRUE, 0);
  GtkWidget* anterior = gtk::botaoDeIcone("go-previous-symbolic", "paginador-anterior", t("Anterior"));
  gtk_widget_set_sensitive(anterior, pagina >= 1);
  gtk::aoClicar(anterior, [&h] {
    h.pagina = std::max(0, h.pagina - 1);
    histAgendar(h);
  });
  const std::string texto = std::string(t("Página")) + " " + std::to_string(pagina + 1) + "/" + std::to_string(paginas);
  GtkWidget* proxima = gtk::botaoDeIcone("go-next-symbolic", "paginador-proxima", t("Próxima"));
  gtk_widget_set_sensitive(proxima, pagina + 1 < paginas);
  gtk::aoClicar(proxima, [&h] {
    ++h.pagina;
    histAgendar(h);
  });
  gtk_box_pack_start(GTK_BOX(lugar), anterior, FALSE, FALSE, 0);
  GtkWidget* rotulo = histRotulo(texto, "paginador-pagina");
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), FALSE);
  gtk_box_pack_start(GTK_BOX(lugar), rotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lugar), proxima, FALSE, FALSE, 0);
  gtk_widget_show_all(lugar);
}

GtkWidget* histCartao(const Registro& r) {
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(cartao, "registro-historico");
  const bool bloqueado = registroFoiBloqueado(r);
  GtkWidget* icone = gtk_image_new_from_icon_name(bloqueado ? "action-unavailable-symbolic" : "emblem-ok-symbolic",
                                                  GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(icone, bloqueado ? "registro-bloqueado" : "registro-realizado");
  permissoes_page::comClasse(icone, bloqueado ? "permissoes-erro" : "permissoes-verde");
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(cartao), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* detalhe = histRotulo(r.detalhe, "registro-detalhe");
  gtk_label_set_selectable(GTK_LABEL(detalhe), TRUE);
  permissoes_page::comClasse(detalhe, "permissoes-mono");
  const std::string linha =
      nomeDaCapacidadeDoRegistro(r.capacidade) + " · " + r.resultado + " · " + quandoDoRegistro(r.quando);
  GtkWidget* baixo = histRotulo(linha, "registro-linha");
  permissoes_page::comClasse(baixo, "permissoes-pequeno");
  gtk_style_context_add_class(gtk_widget_get_style_context(baixo), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), detalhe, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), baixo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), textos, TRUE, TRUE, 0);
  return cartao;
}

// The capabilities of the whole history, by shown name.
std::vector<std::pair<std::string, std::string>> histCapacidades(const std::vector<Registro>& todos) {
  std::set<std::string> ids;
  for (const auto& r : todos) ids.insert(r.capacidade);
  std::vector<std::pair<std::string, std::string>> r;
  for (const auto& id : ids) r.emplace_back(nomeDaCapacidadeDoRegistro(id), id);
  std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) {
    gchar* ka = g_utf8_collate_key(a.first.c_str(), -1);
    gchar* kb = g_utf8_collate_key(b.first.c_str(), -1);
    const int c = g_strcmp0(ka, kb);
    g_free(ka);
    g_free(kb);
    return c != 0 ? c < 0 : a.second < b.second;
  });
  return r;
}

void histDesenhar(Historico& h) {
  const std::vector<Registro> todos = Permissoes::instance().historico();
  gtk_widget_set_visible(h.limpar, !todos.empty());

  h.lendo = true;
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(h.capacidade));
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(h.capacidade), "", t("Todas as capacidades"));
  bool achou = h.filtroCapacidade.empty();
  for (const auto& [nome, id] : histCapacidades(todos)) {
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(h.capacidade), id.c_str(), nome.c_str());
    achou = achou || id == h.filtroCapacidade;
  }
  // A filter whose capability left the history stays chosen, and finds nothing.
  if (!achou)
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(h.capacidade), h.filtroCapacidade.c_str(),
                              nomeDaCapacidadeDoRegistro(h.filtroCapacidade).c_str());
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(h.capacidade), h.filtroCapacidade.c_str());
  for (std::size_t i = 0; i < std::size(kFiltros); ++i)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(h.status[i]), kFiltros[i] == h.filtro);
  h.lendo = false;

  const std::string busca = gtk_entry_get_text(GTK_ENTRY(h.busca));
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(h.busca), GTK_ENTRY_ICON_SECONDARY,
                                    busca.empty() ? nullptr : "edit-clear-symbolic");
  if (!busca.empty()) gtk_entry_set_icon_tooltip_text(GTK_ENTRY(h.busca), GTK_ENTRY_ICON_SECONDARY, t("Limpar filtros"));

  const auto filtrados = filtrarHistorico(todos, busca, h.filtroCapacidade, h.filtro);
  const int paginas = filtrados.empty() ? 1 : static_cast<int>((filtrados.size() - 1) / kRegistrosPorPagina) + 1;
  h.pagina = std::clamp(h.pagina, 0, paginas - 1);
  histPaginador(h, h.paginadorTopo, h.pagina, paginas, filtrados.size());

  gtk::esvaziar(h.corpo);
  if (todos.empty()) {
    gtk_box_pack_start(GTK_BOX(h.corpo), histRotulo(t("Nada ainda."), "historico-vazio"), FALSE, FALSE, 0);
  } else if (filtrados.empty()) {
    gtk_box_pack_start(GTK_BOX(h.corpo), histRotulo(t("Nenhum registro encontrado."), "historico-nada-encontrado"),
                       FALSE, FALSE, 0);
    GtkWidget* limpar = gtk_button_new_with_label(t("Limpar filtros"));
    gtk_widget_set_name(limpar, "historico-limpar-filtros");
    gtk_button_set_relief(GTK_BUTTON(limpar), GTK_RELIEF_NONE);
    gtk_widget_set_halign(limpar, GTK_ALIGN_START);
    gtk::aoClicar(limpar, [&h] { histLimparFiltros(h); });
    gtk_box_pack_start(GTK_BOX(h.corpo), limpar, FALSE, FALSE, 0);
  } else {
    for (const auto& r : paginaDoHistorico(filtrados, h.pagina))
      gtk_box_pack_start(GTK_BOX(h.corpo), histCartao(r), FALSE, FALSE, 0);
  }
  gtk_widget_show_all(h.corpo);

  if (filtrados.size() > kRegistrosPorPagina) {
    histPaginador(h, h.paginadorBaixo, h.pagina, paginas, filtrados.size());
    gtk_widget_show(h.paginadorBaixo);
  } else {
    gtk::esvaziar(h.paginadorBaixo);
    gtk_widget_hide(h.paginadorBaixo);
  }
}

// Narrower than 620 the search and the drop-down take whole lines.
void histArrumarBarra(Historico& h, int largura) {
  const bool estreito = largura < 620;
  if (estreito == h.estreito) return;
  h.estreito = estreito;
  gtk_orientable_set_orientation(GTK_ORIENTABLE(h.barra),
                                 estreito ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_size_request(h.busca, estreito ? -1 : 300, -1);
  gtk_widget_set_size_request(h.capacidade, estreito ? -1 : 210, -1);
}

GtkWidget* histBarra(Historico& h) {
  h.barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(h.barra, "historico-filtros");
  h.busca = gtk_entry_new();
  gtk_widget_set_name(h.busca, "historico-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(h.busca), t("Buscar no histórico"));
  atk_object_set_name(gtk_widget_get_accessible(h.busca), t("Buscar no histórico"));
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(h.busca), GTK_ENTRY_ICON_PRIMARY, "edit-find-symbolic");
  gtk_widget_set_size_request(h.busca, 300, -1);
  g_signal_connect(h.busca, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
                     histMudarFiltro(*static_cast<Historico*>(d));
                   }),
                   &h);
  // The clear button empties the search only.
  g_signal_connect(h.busca, "icon-press", G_CALLBACK(+[](GtkEntry* e, GtkEntryIconPosition onde, GdkEvent*, gpointer) {
                     if (onde == GTK_ENTRY_ICON_SECONDARY) gtk_entry_set_text(e, "");
                   }),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(h.barra), h.busca, FALSE, FALSE, 0);

  h.capacidade = gtk_combo_box_text_new();
  gtk_widget_set_name(h.capacidade, "historico-capacidade");
  gtk_widget_set_tooltip_text(h.capacidade, t("Capacidade"));
  atk_object_set_name(gtk_widget_get_accessible(h.capacidade), t("Capacidade"));
  gtk_widget_set_size_request(h.capacidade, 210, -1);
  g_signal_connect(h.capacidade, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     auto& h = *static_cast<Historico*>(d);
                     if (h.lendo) return;
                     const char* id = gtk_combo_box_get_active_id(c);
                     h.filtroCapacidade = id ? id : "";
                     histMudarFiltro(h);
                   }),
                   &h);
  GtkWidget* comRotulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(comRotulo), gtk_label_new(t("Capacidade")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(comRotulo), h.capacidade, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(h.barra), comRotulo, FALSE, FALSE, 0);

  GtkWidget* segmentos = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(segmentos), GTK_STYLE_CLASS_LINKED);
  gtk_widget_set_halign(segmentos, GTK_ALIGN_START);
  GSList* grupo = nullptr;
  for (std::size_t i = 0; i < std::size(kFiltros); ++i) {
    GtkWidget* b = gtk_radio_button_new_with_label(grupo, t(histRotuloDoFiltro(kFiltros[i])));
    grupo = gtk_radio_button_get_group(GTK_RADIO_BUTTON(b));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, histNomeDoFiltro(kFiltros[i]));
    g_object_set_data(G_OBJECT(b), "zerezi-filtro", GINT_TO_POINTER(static_cast<int>(kFiltros[i])));
    g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       auto& h = *static_cast<Historico*>(d);
                       if (h.lendo || !gtk_toggle_button_get_active(b)) return;
                       h.filtro = static_cast<FiltroDoHistorico>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "zerezi-filtro")));
                       histMudarFiltro(h);
                     }),
                     &h);
    h.status[i] = b;
    gtk_box_pack_start(GTK_BOX(segmentos), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(h.barra), segmentos, FALSE, FALSE, 0);
  return h.barra;
}

} // namespace

bool registroFoiBloqueado(const Registro& r) {
  const std::string d = histMinusculas(r.resultado);
  return d == "bloqueado" || d == "negado";
}

std::vector<Registro> filtrarHistorico(const std::vector<Registro>& registros, const std::string& busca,
                                       const std::string& capacidade, FiltroDoHistorico filtro) {
  const std::string q = histMinusculas(histAparar(busca));
  std::vector<Registro> r;
  for (const auto& e : registros) {
    if (!capacidade.empty() && e.capacidade != capacidade) continue;
    if (filtro == FiltroDoHistorico::realizados && registroFoiBloqueado(e)) continue;
    if (filtro == FiltroDoHistorico::bloqueados && !registroFoiBloqueado(e)) continue;
    if (!q.empty() && histMinusculas(e.detalhe).find(q) == std::string::npos &&
        histMinusculas(e.capacidade).find(q) == std::string::npos &&
        histMinusculas(e.resultado).find(q) == std::string::npos)
      continue;
    r.push_back(e);
  }
  return r;
}

std::vector<Registro> paginaDoHistorico(const std::vector<Registro>& registros, int pagina) {
  if (registros.empty()) return {};
  const int ultima = static_cast<int>((registros.size() - 1) / kRegistrosPorPagina);
  const std::size_t inicio = static_cast<std::size_t>(std::clamp(pagina, 0, ultima)) * kRegistrosPorPagina;
  const std::size_t fim = std::min(inicio + kRegistrosPorPagina, registros.size());
  return {registros.begin() + static_cast<long>(inicio), registros.begin() + static_cast<long>(fim)};
}

std::string quandoDoRegistro(std::int64_t ms) {
  GDateTime* d = g_date_time_new_from_unix_local(ms / 1000);
  if (!d) return "";
  gchar* s = g_date_time_format(d, "%d/%m %H:%M");
  std::string r = s ? s : "";
  g_free(s);
  g_date_time_unref(d);
  return r;
}

std::string nomeDaCapacidadeDoRegistro(const std::string& id) {
  if (auto c = capacidadeDeId(id)) return t(nomeDe(*c));
  return id;
}

GtkWidget* HistoricoPermissoes() {
  permissoes_page::instalarEstilos();
  auto* h = new Historico();
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = histRotulo(t("O que já foi feito"), "historico-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "title-3");
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  h->limpar = gtk_button_new_with_label(t("Limpar"));
  gtk_widget_set_name(h->limpar, "historico-limpar");
  gtk_button_set_relief(GTK_BUTTON(h->limpar), GTK_RELIEF_NONE);
  gtk_widget_set_no_show_all(h->limpar, TRUE);
  gtk::aoClicar(h->limpar, [h] {
    h->tarefas->disparar(
        [](Historico* h) -> base::Tarefa<void> {
          auto t = Permissoes::instance().limparHistorico();
          co_await std::move(t);
          // Runs only while the view lives: its scope holds this task.
          h->pagina = 0;
          histDesenhar(*h);
        }(h),
        "limpar o histórico de permissões");
  });
  gtk_box_pack_start(GTK_BOX(topo), h->limpar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);
  GtkWidget* explica =
      histRotulo(t("Todo comando que passou por aqui fica registrado, seu ou da IA. É como você confere depois o que aconteceu."));
  gtk_style_context_add_class(gtk_widget_get_style_context(explica), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), explica, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), histBarra(*h), FALSE, FALSE, 0);
  h->paginadorTopo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(h->paginadorTopo, "paginador-topo");
  gtk_box_pack_start(GTK_BOX(coluna), h->paginadorTopo, FALSE, FALSE, 0);
  h->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(h->corpo, "historico-corpo");
  gtk_box_pack_start(GTK_BOX(coluna), h->corpo, FALSE, FALSE, 0);
  h->paginadorBaixo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(h->paginadorBaixo, "paginador-baixo");
  gtk_widget_set_no_show_all(h->paginadorBaixo, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), h->paginadorBaixo, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  h->raiz = rolagem;
  gtk_widget_set_name(rolagem, "historico-permissoes");
  // The width it is given, not the bar's own: the bar's wide form is wider than 620.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(coluna, 900));
  g_signal_connect(rolagem, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
                     auto* h = static_cast<Historico*>(d);
                     const int largura = a->width;
                     // Not inside the allocation: the change of layout asks for another.
                     if ((largura < 620) == h->estreito || h->arrumar) return;
                     g_object_set_data(G_OBJECT(h->raiz), "zerezi-largura", GINT_TO_POINTER(largura));
                     h->arrumar = g_idle_add(+[](gpointer d) -> gboolean {
                       auto* h = static_cast<Historico*>(d);
                       h->arrumar = 0;
                       histArrumarBarra(*h, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(h->raiz), "zerezi-largura")));
                       return G_SOURCE_REMOVE;
                     }, h);
                   }),
                   h);

  gtk_widget_show_all(rolagem);
  histDesenhar(*h);
  h->ouvinte = Permissoes::instance().adicionarOuvinte([h] { histAgendar(*h); });
  // Another project has another history; the page index is kept and lowered.
  h->ouvinteDosProjetos = Projetos::instance().adicionarOuvinte([h] { histAgendar(*h); });
  g_signal_connect(rolagem, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* h = static_cast<Historico*>(d);
                     if (h->ouvinte) Permissoes::instance().removerOuvinte(h->ouvinte);
                     if (h->ouvinteDosProjetos) Projetos::instance().removerOuvinte(h->ouvinteDosProjetos);
                     h->ouvinte = h->ouvinteDosProjetos = 0;
                     h->tarefas.reset();
                     if (h->ocioso) g_source_remove(h->ocioso);
                     if (h->arrumar) g_source_remove(h->arrumar);
                     h->ocioso = h->arrumar = 0;
                   }),
                   h);
  g_object_set_data_full(G_OBJECT(rolagem), "zerezi-historico-permissoes", h,
                         [](gpointer d) { delete static_cast<Historico*>(d); });
  return rolagem;
}

} // namespace zerezi
