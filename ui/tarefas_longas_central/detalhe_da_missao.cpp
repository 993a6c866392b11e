#include "ui/tarefas_longas_central/detalhe_da_missao.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/painel_recursos_tarefa/painel_recursos_tarefa.hpp"
#include "ui/tarefas_longas_textos/tarefas_longas_textos.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

constexpr int kPasso = 50;
constexpr const char* kErro = "#C62828";

struct Detalhe {
  MissaoLonga missao;
  bool controles = true;
  RecursosDaMissao recursos;
  int aba = 0;
  int limite = kPasso;
  GtkWidget* raiz = nullptr;
  GtkWidget* cabeca = nullptr;
  GtkWidget* lugarDoIcone = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* estado = nullptr;
  GtkWidget* acoes = nullptr;
  std::optional<EstadoMissaoLonga> estadoDoIcone;
  std::vector<AcaoDaMissao> acoesMostradas;
  GtkWidget* abas[5] = {};
  GtkWidget* rolagem = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* mais = nullptr; // "Carregar mais", while the list has more
  std::string assinatura;    // what the header and content were drawn from
  bool trocandoAba = false;

  void criarCabeca();
  void atualizarCabeca();
  void montarConteudo(bool doTopo);
};

std::int64_t agoraMs() { return g_get_real_time() / 1000; }

std::string dataDe(std::int64_t ms) { return formatos::formatarDataEpoch(ms / 1000, {.incluirHora = true}); }

// What a tab's content was drawn from: the overview also shows the running
// time; the lists keep their "Carregar mais" (and its focus) until they change.
std::string assinaturaDe(const MissaoLonga& m, int aba) {
  std::string r = m.toJson().dump() + (gtk::temaEscuro() ? "e" : "c");
  r += std::to_string(m.marcos.size()) + "/" + std::to_string(m.falhas.size()) + "/" + std::to_string(m.plano.size());
  if (!m.marcos.empty()) r += "/" + std::to_string(m.marcos.back().quando);
  if (!m.falhas.empty()) r += "/" + m.falhas.back().motivo;
  for (const auto& p : m.plano) r += "/" + p;
  if (aba == 0) r += std::to_string(m.duracao(agoraMs()) / 1000);
  return r;
}

GtkWidget* rotulo(const std::string& texto, bool pequeno, bool apagado, const std::string& cor = {}) {
  GtkWidget* r = gtk_label_new(nullptr);
  gchar* m = cor.empty() ? g_markup_escape_text(texto.c_str(), -1)
                         : g_markup_printf_escaped("<span foreground=\"%s\">%s</span>", cor.c_str(), texto.c_str());
  gtk_label_set_markup(GTK_LABEL(r), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  if (apagado) gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  if (pequeno) {
    PangoAttrList* a = pango_attr_list_new();
    pango_attr_list_insert(a, pango_attr_scale_new(PANGO_SCALE_SMALL));
    gtk_label_set_attributes(GTK_LABEL(r), a);
    pango_attr_list_unref(a);
  }
  return r;
}

GtkWidget* icone(const char* nome, const std::string& cor) {
  GtkWidget* i = gtk_image_new_from_icon_name(nome, GTK_ICON_SIZE_MENU);
  gtk_widget_set_valign(i, GTK_ALIGN_START);
  if (cor.empty()) {
    gtk_style_context_add_class(gtk_widget_get_style_context(i), "dim-label");
  } else {
    // A symbolic icon takes the colour of its CSS.
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, ("image { color: " + cor + "; }").c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(i), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }
  return i;
}

// Label column, icon and value; the colour tints icon and value together.
GtkWidget* linhaDeInfo(const char* nome, const char* iconeNome, const char* titulo, const std::string& valor,
                       const std::string& cor = {}) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(l, nome);
  gtk_box_pack_start(GTK_BOX(l), icone(iconeNome, cor), FALSE, FALSE, 0);
  GtkWidget* r = rotulo(t(titulo), true, true);
  gtk_widget_set_size_request(r, 112, -1);
  gtk_widget_set_valign(r, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(l), r, FALSE, FALSE, 0);
  GtkWidget* v = rotulo(valor, false, false, cor);
  gtk_widget_set_name(v, "info-valor");
  gtk_box_pack_start(GTK_BOX(l), v, TRUE, TRUE, 0);
  return l;
}

GtkWidget* evento(const char* nome, const char* iconeNome, const std::string& titulo, const std::string& subtitulo,
                  const std::string& cor = {}) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(l, nome);
  gtk_box_pack_start(GTK_BOX(l), icone(iconeNome, cor), FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* ti = rotulo(titulo, false, false);
  gtk_widget_set_name(ti, "evento-titulo");
  gtk_label_set_lines(GTK_LABEL(ti), 3);
  gtk_label_set_ellipsize(GTK_LABEL(ti), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(textos), ti, FALSE, FALSE, 0);
  GtkWidget* su = rotulo(subtitulo, true, true);
  gtk_widget_set_name(su, "evento-subtitulo");
  gtk_box_pack_start(GTK_BOX(textos), su, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l), textos, TRUE, TRUE, 0);
  return l;
}

GtkWidget* nada(const char* texto) {
  GtkWidget* r = rotulo(t(texto), true, false);
  gtk_widget_set_name(r, "detalhe-nada");
  return r;
}

std::size_t tarefasRodando(const MissaoLonga& m) {
  return static_cast<std::size_t>(
      std::count_if(m.tarefas.begin(), m.tarefas.end(), [](const auto& x) { return x.pendente(); }));
}

void visaoGeral(GtkWidget* c, const MissaoLonga& m) {
  auto por = [c](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(c), w, FALSE, FALSE, 0); };
  por(linhaDeInfo("info-modelo", "system-run-symbolic", "Modelo", modeloDaMissao(m)));
  std::string executor = executorDaMissao(m);
  if (missaoRodaNesteAparelho(m, idDesteAparelho())) executor += std::string(" · ") + t("este computador");
  por(linhaDeInfo("info-executor", "computer-symbolic", "Executor", executor));
  por(linhaDeInfo("info-ciclo", "media-playlist-repeat-symbolic", "Ciclo", std::to_string(m.ciclo)));
  por(linhaDeInfo("info-tempo", "alarm-symbolic", "Tempo",
                  duracaoCurtaDaMissao(std::chrono::milliseconds(m.duracao(agoraMs()))) + " · " + t("desde") + " " +
                      dataDe(m.iniciadaEm)));
  std::string checkpoint = t("Nenhum checkpoint salvo ainda");
  if (!m.ultimoCheckpoint.empty()) {
    checkpoint = t("Último checkpoint salvo");
    for (auto it = m.marcos.rbegin(); it != m.marcos.rend(); ++it)
      if (it->checkpoint) {
        checkpoint = std::string(t("Último checkpoint salvo no ciclo")) + " " + std::to_string(it->ciclo);
        break;
      }
  }
  por(linhaDeInfo("info-checkpoint", m.ultimoCheckpoint.empty() ? "bookmark-new-symbolic" : "user-bookmarks-symbolic",
                  "Checkpoint", checkpoint));
  const std::size_t n = tarefasRodando(m);
  const bool seguro = m.podeFecharComSeguranca();
  const char* fechar = n > 0    ? "Fechar interrompe os processos com checkpoint"
                       : seguro ? "Pode fechar com segurança"
                                : "Aguarde o checkpoint: o ciclo atual ainda está gravando";
  por(linhaDeInfo("info-fechar", seguro ? "changes-prevent-symbolic" : "content-loading-symbolic", "Fechar o Zerezi",
                  t(fechar)));
  por(linhaDeInfo("info-custo", "accessories-calculator-symbolic", "Custo", custoDaMissao(m)));
  if (n > 0)
    por(linhaDeInfo("info-segundo-plano", "utilities-terminal-symbolic", "Segundo plano",
                    std::to_string(n) + " " + t(n == 1 ? "tarefa em segundo plano" : "tarefas em segundo plano")));
  if (const std::string passo = base::aparar(m.proximoPasso); !passo.empty())
    por(linhaDeInfo("info-proximo-passo", "go-next-symbolic", "Próximo passo", t(passo)));
  if (!m.falhas.empty() && !m.emAndamento())
    por(linhaDeInfo("info-ultimo-motivo", "dialog-error-symbolic", "Último motivo", m.falhas.back().motivo, kErro));
  if (m.plano.empty()) return;
  GtkWidget* h = gtk_label_new(nullptr);
  gtk_widget_set_name(h, "detalhe-plano");
  gchar* mk = g_markup_printf_escaped("<b>%s (%zu)</b>", t("Plano persistido"), m.plano.size());
  gtk_label_set_markup(GTK_LABEL(h), mk);
  g_free(mk);
  gtk_label_set_xalign(GTK_LABEL(h), 0);
  gtk_widget_set_margin_top(h, 8);
  por(h);
  for (const std::string& item : m.plano) {
    GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(l, "detalhe-plano-item");
    gtk_box_pack_start(GTK_BOX(l), icone("view-list-symbolic", {}), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(l), rotulo(item, false, false), TRUE, TRUE, 0);
    por(l);
  }
}

// Each list is stored oldest first and shown newest first, `limite` at a time.
template <typename T, typename F>
int listaDoMaisNovo(GtkWidget* c, const std::vector<T>& itens, int limite, F desenhar) {
  int mostrados = 0;
  for (auto it = itens.rbegin(); it != itens.rend() && mostrados < limite; ++it, ++mostrados)
    gtk_box_pack_start(GTK_BOX(c), desenhar(*it), FALSE, FALSE, 0);
  return static_cast<int>(itens.size());
}

int linhaDoTempo(GtkWidget* c, const MissaoLonga& m, int limite) {
  if (m.marcos.empty())
    gtk_box_pack_start(GTK_BOX(c), nada("Sem marcos ainda. Cada ciclo aparece aqui."), FALSE, FALSE, 0);
  return listaDoMaisNovo(c, m.marcos, limite, [](const MarcoDaMissaoLonga& marco) {
    return evento("detalhe-marco", marco.checkpoint ? "user-bookmarks-symbolic" : "media-playlist-repeat-symbolic",
                  std::string(t("Ciclo")) + " " + std::to_string(marco.ciclo) + " · " +
                      t(marco.checkpoint ? "Checkpoint salvo" : "Iniciado"),
                  dataDe(marco.quando));
  });
}

int log(GtkWidget* c, const MissaoLonga& m, int limite) {
  gtk_box_pack_start(
      GTK_BOX(c),
      rotulo(t("Processos em segundo plano desta missão. Comandos e saídas completas não são guardados."), true, true),
      FALSE, FALSE, 0);
  if (m.tarefas.empty())
    gtk_box_pack_start(GTK_BOX(c), nada("Nenhum processo em segundo plano nesta missão."), FALSE, FALSE, 0);
  return listaDoMaisNovo(c, m.tarefas, limite, [](const TarefaDaMissao& tarefa) {
    std::string sub = dataDe(tarefa.iniciadaEm);
    const char* nome = "emblem-synchronizing-symbolic";
    std::string cor;
    const char* estado = "Em andamento";
    if (tarefa.terminouEm) {
      const auto ms = std::clamp<std::int64_t>(*tarefa.terminouEm - tarefa.iniciadaEm, 0, std::int64_t{1} << 40);
      sub += " · " + duracaoCurtaDaMissao(std::chrono::milliseconds(ms));
      const bool ok = tarefa.ok.value_or(false);
      nome = ok ? "emblem-ok-symbolic" : "dialog-error-symbolic";
      estado = ok ? "Concluída" : "Falhou";
      if (!ok) cor = kErro;
    }
    sub += std::string(" · ") + t(estado);
    return evento("detalhe-tarefa", nome, tarefa.resumo.empty() ? std::string(t("Tarefa")) : tarefa.resumo, sub, cor);
  });
}

int historico(GtkWidget* c, const MissaoLonga& m, int limite) {
  gtk_box_pack_start(
      GTK_BOX(c), rotulo(t("Falhas e pausas registradas pela missão, da mais recente para a mais antiga."), true, true),
      FALSE, FALSE, 0);
  if (m.falhas.empty()) gtk_box_pack_start(GTK_BOX(c), nada("Nenhuma falha registrada."), FALSE, FALSE, 0);
  return listaDoMaisNovo(c, m.falhas, limite, [](const FalhaDaMissao& f) {
    return evento("detalhe-falha", "dialog-error-symbolic", f.motivo, dataDe(f.em), kErro);
  });
}

void Detalhe::montarConteudo(bool doTopo) {
  GtkAdjustment* ajuste = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  const double onde = doTopo ? 0 : gtk_adjustment_get_value(ajuste);
  if (aba == 2 && !doTopo) return; // the resources view follows the sampler itself
  assinatura = assinaturaDe(missao, aba);
  mais = nullptr;
  gtk::esvaziar(conteudo);
  int total = 0;
  switch (aba) {
  case 0: visaoGeral(conteudo, missao); break;
  case 1: total = linhaDoTempo(conteudo, missao, limite); break;
  case 2:
    if (recursos)
      if (GtkWidget* v = recursos(missao)) gtk_box_pack_start(GTK_BOX(conteudo), v, FALSE, FALSE, 0);
    break;
  case 3: total = log(conteudo, missao, limite); break;
  default: total = historico(conteudo, missao, limite); break;
  }
  if (limite < total) {
    GtkWidget* botao = gtk_button_new_with_label(t("Carregar mais"));
    gtk_widget_set_name(botao, "detalhe-carregar-mais");
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    gtk_widget_set_halign(botao, GTK_ALIGN_START);
    g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* p = static_cast<Detalhe*>(d);
                       p->limite += kPasso;
                       p->montarConteudo(false);
                       // The keyboard stays on the list's end, where the next press is.
                       if (p->mais) gtk_widget_grab_focus(p->mais);
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(conteudo), botao, FALSE, FALSE, 0);
    mais = botao;
  }
  gtk_widget_show_all(conteudo);
  gtk_adjustment_set_value(ajuste, onde);
}

void Detalhe::criarCabeca() {
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  lugarDoIcone = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(topo), lugarDoIcone, FALSE, FALSE, 0);
  titulo = gtk_label_new(nullptr);
  gtk_widget_set_name(titulo, "detalhe-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_label_set_lines(GTK_LABEL(titulo), 2);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  GtkWidget* copiar = gtk::botaoDeIcone("edit-copy-symbolic", "detalhe-copiar-resumo", t("Copiar resumo"));
  gtk_widget_set_valign(copiar, GTK_ALIGN_START);
  g_signal_connect(copiar, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                     base::disparar(
                         agirNaMissao(GTK_WIDGET(b), static_cast<Detalhe*>(d)->missao, AcaoDaMissao::copiarResumo),
                         "copiar o resumo da missão");
                   }),
                   this);
  gtk_box_pack_end(GTK_BOX(topo), copiar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), topo, FALSE, FALSE, 0);
  estado = gtk_label_new(nullptr);
  gtk_widget_set_name(estado, "detalhe-estado");
  gtk_label_set_xalign(GTK_LABEL(estado), 0);
  gtk_label_set_ellipsize(GTK_LABEL(estado), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(cabeca), estado, FALSE, FALSE, 0);
  // The buttons wrap onto more lines on a narrow window.
  acoes = gtk_flow_box_new();
  gtk_widget_set_name(acoes, "detalhe-acoes");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(acoes), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(acoes), 8);
  gtk_box_pack_start(GTK_BOX(cabeca), acoes, FALSE, FALSE, 0);
}

// Updated in place each second: what has keyboard focus stays where it is.
void Detalhe::atualizarCabeca() {
  const auto visual = visualDaMissao(missao.estado, gtk::temaEscuro());
  if (estadoDoIcone != missao.estado) {
    gtk::esvaziar(lugarDoIcone);
    gtk_box_pack_start(GTK_BOX(lugarDoIcone), iconeDeEstadoDaMissao(missao, 22), FALSE, FALSE, 0);
    gtk_widget_show_all(lugarDoIcone);
    estadoDoIcone = missao.estado;
  } else {
    gtk_widget_queue_draw(lugarDoIcone);
  }
  gchar* m = g_markup_printf_escaped("<span size=\"large\" weight=\"bold\">%s</span>", tituloDaMissao(missao).c_str());
  if (g_strcmp0(gtk_label_get_label(GTK_LABEL(titulo)), m) != 0) gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  const std::string resto = std::string(t("Ciclo")) + " " + std::to_string(missao.ciclo) + " · " +
                            duracaoCurtaDaMissao(std::chrono::milliseconds(missao.duracao(agoraMs())));
  m = g_markup_printf_escaped("<span foreground=\"%s\">● %s</span>  <span alpha=\"65%%\">%s</span>", visual.cor.c_str(),
                              t(visual.rotulo), resto.c_str());
  if (g_strcmp0(gtk_label_get_label(GTK_LABEL(estado)), m) != 0) gtk_label_set_markup(GTK_LABEL(estado), m);
  g_free(m);
  auto novas = acoesDaMissao(missao, controles);
  std::erase(novas, AcaoDaMissao::copiarResumo);
  if (novas == acoesMostradas) return;
  acoesMostradas = novas;
  gtk::esvaziar(acoes);
  for (AcaoDaMissao a : novas) {
    GtkWidget* b = gtk_button_new_with_label(t(rotuloDaAcao(a)));
    gtk_widget_set_name(b, chaveDaAcao(a));
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(iconeDaAcao(a), GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    g_object_set_data(G_OBJECT(b), "acao", GINT_TO_POINTER(static_cast<int>(a)));
    g_signal_connect(
        b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
          const auto a = static_cast<AcaoDaMissao>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "acao")));
          base::disparar(agirNaMissao(GTK_WIDGET(b), static_cast<Detalhe*>(d)->missao, a), "ação da missão");
        }),
        this);
    gtk_container_add(GTK_CONTAINER(acoes), b);
  }
  gtk_widget_show_all(acoes);
}

void escolherAba(Detalhe& p, int aba) {
  p.aba = aba;
  p.limite = kPasso;
  p.trocandoAba = true;
  for (int i = 0; i < 5; ++i) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p.abas[i]), i == aba);
    GtkStyleContext* e = gtk_widget_get_style_context(p.abas[i]);
    if (i == aba)
      gtk_style_context_add_class(e, "detalhe-aba-ativa");
    else
      gtk_style_context_remove_class(e, "detalhe-aba-ativa");
  }
  p.trocandoAba = false;
  p.montarConteudo(true);
}

} // namespace

std::string rotuloAbaRecursos() {
  if (Idioma::atual() == "pt") return "Recursos";
  return t("Recursos da tarefa");
}

GtkWidget* detalheDaMissao(const MissaoLonga& m, bool controles, RecursosDaMissao recursos) {
  static const bool css =
      gtk::instalarCss(".detalhe-aba-ativa { color: @theme_selected_bg_color; background-image: none;"
                       " background-color: alpha(@theme_selected_bg_color, 0.12); }");
  (void)css;
  auto* p = new Detalhe{m, controles, std::move(recursos)};
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(p->raiz, "detalhe-da-missao");
  gtk_container_set_border_width(GTK_CONTAINER(p->raiz), 12);
  g_object_set_data(G_OBJECT(p->raiz), "detalhe", p);
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { delete static_cast<Detalhe*>(d); }), p);
  p->cabeca = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->cabeca, FALSE, FALSE, 0);

  GtkWidget* barra = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(barra), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  const std::string recursosRotulo = rotuloAbaRecursos();
  const char* nomes[5] = {t("Visão geral"), t("Linha do tempo"), recursosRotulo.c_str(), t("Log"), t("Histórico")};
  for (int i = 0; i < 5; ++i) {
    p->abas[i] = gtk_toggle_button_new_with_label(nomes[i]);
    gtk_widget_set_name(p->abas[i], ("detalhe-aba-" + std::to_string(i)).c_str());
    gtk_button_set_relief(GTK_BUTTON(p->abas[i]), GTK_RELIEF_NONE);
    g_object_set_data(G_OBJECT(p->abas[i]), "aba", GINT_TO_POINTER(i));
    g_signal_connect(p->abas[i], "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto* p = static_cast<Detalhe*>(d);
                       if (p->trocandoAba) return;
                       escolherAba(*p, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "aba")));
                     }),
                     p);
    gtk_box_pack_start(GTK_BOX(botoes), p->abas[i], FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(barra), botoes);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  p->rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(p->rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  p->conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(p->conteudo, "detalhe-conteudo");
  gtk_container_set_border_width(GTK_CONTAINER(p->conteudo), 4);
  gtk_container_add(GTK_CONTAINER(p->rolagem), p->conteudo);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->rolagem, TRUE, TRUE, 0);

  p->criarCabeca();
  p->atualizarCabeca();
  escolherAba(*p, 0);
  return p->raiz;
}

void atualizarDetalheDaMissao(GtkWidget* detalhe, const MissaoLonga& m) {
  auto* p = static_cast<Detalhe*>(g_object_get_data(G_OBJECT(detalhe), "detalhe"));
  if (!p) return;
  p->missao = m;
  p->atualizarCabeca();
  std::string assinatura = assinaturaDe(m, p->aba);
  if (assinatura == p->assinatura) return;
  p->montarConteudo(false);
}

} // namespace zerezi
