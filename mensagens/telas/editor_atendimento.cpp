#include "mensagens/telas/editor_atendimento.hpp"

#include <algorithm>

#include "app/janela/navegador.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/editor_atendimento_privado.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::editor_atendimento_detalhe {

namespace ea = editor_atendimento;

const char* const kFalta = "Preencha os campos obrigatórios.";
const char* const kCores[] = {"#2563eb", "#16a34a", "#d97706", "#dc2626", "#9333ea", "#0891b2"};

std::string Editor::a(std::string_view texto) const { return textoAtendimento(texto, e.idioma); }

namespace {

std::string comoTexto(const Json& dados, const std::string& campo) {
  auto it = dados.find(campo);
  if (it == dados.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string aparado(const std::string& s) {
  const auto inicio = s.find_first_not_of(" \t\r\n\v\f");
  if (inicio == std::string::npos) return {};
  const auto fim = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(inicio, fim - inicio + 1);
}

long caracteres(const std::string& s) { return g_utf8_strlen(s.c_str(), static_cast<gssize>(s.size())); }

void nomear(GtkWidget* w, const std::string& nome) {
  atk_object_set_name(gtk_widget_get_accessible(w), nome.c_str());
}

void rotuloAcima(GtkWidget* caixa, const std::string& texto) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
}

// "changed" of `fonte` (an entry, a buffer, a combo) handed to `f` with the
// emitter; `f` lives as long as the connection.
template <typename Fonte> void aoMudar(gpointer fonte, std::function<void(Fonte*)> f) {
  using F = std::function<void(Fonte*)>;
  g_signal_connect_data(fonte, "changed", G_CALLBACK(+[](Fonte* w, gpointer d) { (*static_cast<F*>(d))(w); }),
                        new F(std::move(f)), +[](gpointer d, GClosure*) { delete static_cast<F*>(d); },
                        GConnectFlags(0));
}

} // namespace

GtkWidget* rotuloDeErro() {
  GtkWidget* l = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  estilizar(l, "label { color: @error_color; font-size: 12px; }");
  gtk_widget_set_no_show_all(l, TRUE);
  return l;
}

namespace {

// The error line under a field, named "<nome>-erro".
GtkWidget* erroAbaixo(GtkWidget* caixa, const std::string& nome) {
  GtkWidget* erro = rotuloDeErro();
  gtk_widget_set_name(erro, (nome + "-erro").c_str());
  gtk_box_pack_start(GTK_BOX(caixa), erro, FALSE, FALSE, 0);
  return erro;
}

} // namespace

GtkWidget* titulo(const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  estilizar(l, "label { font-weight: 600; margin-top: 8px; }");
  return l;
}

void validar(Editor& ed, GtkWidget* campo, GtkWidget* erro, std::function<std::optional<std::string>()> conferir) {
  auto v = std::make_shared<Validador>();
  v->erro = erro;
  v->conferir = std::move(conferir);
  ed.validadores.push_back(v);
  auto* fraco = new std::weak_ptr<Validador>(v);
  g_signal_connect_data(campo, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                          if (auto x = static_cast<std::weak_ptr<Validador>*>(d)->lock()) x->vivo = false;
                        }),
                        fraco, +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Validador>*>(d); },
                        GConnectFlags(0));
}

GtkWidget* _texto(const Dono& ed, const std::string& rotulo, const std::string& campo, OpcoesDoTexto o,
                  const std::string& nome) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  rotuloAcima(caixa, ed->a(rotulo));
  const std::string inicial = comoTexto(ed->dados, campo);
  GtkWidget* contador = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(contador), 1);
  estilizar(contador, "label { font-size: 11px; opacity: 0.7; }");
  GtkWidget* entrada = nullptr;
  GtkWidget* lugar = nullptr;
  const int limite = o.limite;
  auto contar = [contador, limite](const std::string& s) {
    gtk::definirTexto(contador, std::to_string(caracteres(s)) + " / " + std::to_string(limite));
  };
  std::weak_ptr<Editor> fraco = ed;
  if (o.linhas == 1) {
    entrada = gtk_entry_new();
    gtk_entry_set_max_length(GTK_ENTRY(entrada), limite);
    gtk_entry_set_text(GTK_ENTRY(entrada), inicial.c_str());
    gtk_widget_set_name(entrada, nome.c_str());
    lugar = entrada;
    aoMudar<GtkWidget>(entrada, [fraco, campo, contar](GtkWidget* w) {
      const std::string s = gtk_entry_get_text(GTK_ENTRY(w));
      contar(s);
      if (auto e = fraco.lock()) e->dados[campo] = aparado(s);
    });
  } else {
    lugar = conta_extra::campoDeVariasLinhas(nome.c_str(), inicial, o.linhas, o.linhas + 3, &entrada);
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(entrada));
    aoMudar<GtkTextBuffer>(b, [fraco, campo, contar, limite](GtkTextBuffer* buf) {
      GtkTextIter i, f;
      gtk_text_buffer_get_bounds(buf, &i, &f);
      gchar* t = gtk_text_buffer_get_text(buf, &i, &f, FALSE);
      std::string s = t;
      g_free(t);
      if (caracteres(s) > limite) {
        // Pasted past the limit: keep its first characters, as an entry does.
        GtkTextIter corte;
        gtk_text_buffer_get_iter_at_offset(buf, &corte, limite);
        gtk_text_buffer_get_end_iter(buf, &f);
        gtk_text_buffer_delete(buf, &corte, &f);
        return;
      }
      contar(s);
      if (auto e = fraco.lock()) e->dados[campo] = aparado(s);
    });
  }
  nomear(entrada, ed->a(rotulo));
  gtk_box_pack_start(GTK_BOX(caixa), lugar, FALSE, FALSE, 0);
  if (!o.ajuda.empty()) {
    GtkWidget* ajuda = gtk_label_new(ed->a(o.ajuda).c_str());
    gtk_label_set_xalign(GTK_LABEL(ajuda), 0);
    gtk_label_set_line_wrap(GTK_LABEL(ajuda), TRUE);
    gtk_label_set_lines(GTK_LABEL(ajuda), 3);
    gtk_label_set_ellipsize(GTK_LABEL(ajuda), PANGO_ELLIPSIZE_END);
    estilizar(ajuda, "label { font-size: 12px; opacity: 0.7; }");
    gtk_box_pack_start(GTK_BOX(caixa), ajuda, FALSE, FALSE, 0);
  }
  contar(inicial);
  gtk_box_pack_start(GTK_BOX(caixa), contador, FALSE, FALSE, 0);
  GtkWidget* erro = erroAbaixo(caixa, nome);
  if (o.obrigatorio)
    validar(*ed, entrada, erro, [entrada, a = ed->a(kFalta)]() -> std::optional<std::string> {
      if (aparado(gtk::textoDoCampo(entrada)).empty()) return a;
      return std::nullopt;
    });
  return caixa;
}

GtkWidget* _numero(const Dono& ed, const std::string& rotulo, std::int64_t valor,
                   std::function<void(std::int64_t)> aoMudarValor, std::int64_t maximo, const std::string& nome) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  rotuloAcima(caixa, ed->a(rotulo));
  GtkWidget* entrada = gtk_entry_new();
  gtk_widget_set_name(entrada, nome.c_str());
  gtk_entry_set_input_purpose(GTK_ENTRY(entrada), GTK_INPUT_PURPOSE_DIGITS);
  gtk_widget_set_size_request(entrada, 180, -1);
  gtk_widget_set_halign(entrada, GTK_ALIGN_START);
  gtk_entry_set_text(GTK_ENTRY(entrada), std::to_string(valor).c_str());
  nomear(entrada, ed->a(rotulo));
  aoMudar<GtkWidget>(entrada, [f = std::move(aoMudarValor)](GtkWidget* w) {
    // Only whole numbers are passed on; the check below names the rest.
    if (auto n = ea::inteiroDoTexto(gtk_entry_get_text(GTK_ENTRY(w)))) f(*n);
  });
  gtk_box_pack_start(GTK_BOX(caixa), entrada, FALSE, FALSE, 0);
  GtkWidget* erro = erroAbaixo(caixa, nome);
  validar(*ed, entrada, erro, [entrada, maximo, a = ed->a(kFalta)]() -> std::optional<std::string> {
    if (!ea::numeroValido(gtk_entry_get_text(GTK_ENTRY(entrada)), maximo)) return a;
    return std::nullopt;
  });
  return caixa;
}

GtkWidget* _hora(const Dono& ed, std::int64_t minutos, std::function<void(std::int64_t)> aoMudarValor,
                 const std::string& nome) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* entrada = gtk_entry_new();
  gtk_widget_set_name(entrada, nome.c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(entrada), 6);
  gtk_entry_set_max_length(GTK_ENTRY(entrada), 5);
  gtk_entry_set_text(GTK_ENTRY(entrada), ea::textoDaHora(minutos).c_str());
  nomear(entrada, ed->a(nome.ends_with("-inicio") ? "Início" : "Fim"));
  aoMudar<GtkWidget>(entrada, [f = std::move(aoMudarValor)](GtkWidget* w) {
    if (auto m = ea::minutosDoTexto(gtk_entry_get_text(GTK_ENTRY(w)))) f(*m);
  });
  gtk_box_pack_start(GTK_BOX(caixa), entrada, FALSE, FALSE, 0);
  GtkWidget* erro = erroAbaixo(caixa, nome);
  validar(*ed, entrada, erro, [entrada, a = ed->a("Agendamento inválido.")]() -> std::optional<std::string> {
    if (!ea::horaValida(gtk_entry_get_text(GTK_ENTRY(entrada)))) return a;
    return std::nullopt;
  });
  return caixa;
}

GtkWidget* _escolha(const Dono& ed, const std::string& rotulo, const std::string& valor,
                    const std::vector<std::pair<std::string, std::string>>& opcoes,
                    std::function<void(const std::string&)> aoMudarValor, const std::string& nome) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  rotuloAcima(caixa, ed->a(rotulo));
  GtkWidget* combo = gtk_combo_box_text_new();
  gtk_widget_set_name(combo, nome.c_str());
  for (const auto& [id, texto] : opcoes) gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), id.c_str(), texto.c_str());
  // A value that is not offered shows as no choice.
  if (!gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), valor.c_str())) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
  nomear(combo, ed->a(rotulo));
  aoMudar<GtkComboBox>(combo, [f = std::move(aoMudarValor)](GtkComboBox* c) {
    if (const char* id = gtk_combo_box_get_active_id(c)) f(id);
  });
  gtk_box_pack_start(GTK_BOX(caixa), combo, FALSE, FALSE, 0);
  GtkWidget* erro = erroAbaixo(caixa, nome);
  validar(*ed, combo, erro, [combo, a = ed->a(kFalta)]() -> std::optional<std::string> {
    if (!gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo))) return a;
    return std::nullopt;
  });
  return caixa;
}

GtkWidget* linhaDeMarcar(const std::string& nome, const std::string& titulo, const std::string& subtitulo,
                         bool marcado, std::function<void(bool)> aoMudar) {
  GtkWidget* marca = gtk_check_button_new();
  gtk_widget_set_name(marca, nome.c_str());
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* t = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(t), 0);
  gtk_box_pack_start(GTK_BOX(textos), t, FALSE, FALSE, 0);
  if (!subtitulo.empty()) {
    GtkWidget* s = gtk_label_new(subtitulo.c_str());
    gtk_label_set_xalign(GTK_LABEL(s), 0);
    estilizar(s, "label { font-size: 12px; opacity: 0.7; }");
    gtk_box_pack_start(GTK_BOX(textos), s, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(marca), textos);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(marca), marcado);
  nomear(marca, titulo);
  auto* f = new std::function<void(bool)>(std::move(aoMudar));
  g_signal_connect_data(marca, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                          (*static_cast<std::function<void(bool)>*>(d))(gtk_toggle_button_get_active(b));
                        }),
                        f, +[](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); },
                        GConnectFlags(0));
  return marca;
}

namespace {

// ---- labels ----

GtkWidget* chipDeCor(const Dono& ed, const char* cor);

void refazerChips(const Dono& ed) {
  gtk::esvaziar(ed->chipsDeCor);
  for (const char* c : kCores) gtk_box_pack_start(GTK_BOX(ed->chipsDeCor), chipDeCor(ed, c), FALSE, FALSE, 0);
  gtk_widget_show_all(ed->chipsDeCor);
}

void refazerCor(const Dono& ed) {
  // Recreated so that a chosen chip's value shows in the field.
  gtk::esvaziar(ed->lugarDaCor);
  GtkWidget* campo = _texto(ed, "Cor", "cor", {.limite = 7}, "editor-campo-cor");
  gtk_box_pack_start(GTK_BOX(ed->lugarDaCor), campo, FALSE, FALSE, 0);
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(campo));
  for (GList* l = filhos; l; l = l->next)
    if (GTK_IS_ENTRY(l->data))
      // A typed colour selects its chip, if there is one.
      g_signal_connect_data(l->data, "changed", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                              if (auto x = static_cast<std::weak_ptr<Editor>*>(d)->lock(); x && x->raiz) refazerChips(x);
                            }),
                            new std::weak_ptr<Editor>(ed),
                            +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Editor>*>(d); },
                            GConnectFlags(0));
  g_list_free(filhos);
  gtk_widget_show_all(ed->lugarDaCor);
  refazerChips(ed);
}

GtkWidget* chipDeCor(const Dono& ed, const char* cor) {
  const bool escolhida = comoTexto(ed->dados, "cor") == cor;
  GtkWidget* b = gtk_toggle_button_new();
  gtk_widget_set_name(b, (std::string("editor-cor-") + (cor + 1)).c_str());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), escolhida);
  gtk_widget_set_tooltip_text(b, cor);
  nomear(b, cor);
  GtkWidget* circulo = gtk_drawing_area_new();
  gtk_widget_set_size_request(circulo, 22, 22);
  g_object_set_data_full(G_OBJECT(circulo), "cor", g_strdup(cor), g_free);
  g_signal_connect(circulo, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                     GdkRGBA c;
                     gdk_rgba_parse(&c, static_cast<const char*>(g_object_get_data(G_OBJECT(w), "cor")));
                     const double l = gtk_widget_get_allocated_width(w);
                     const double a = gtk_widget_get_allocated_height(w);
                     cairo_arc(cr, l / 2, a / 2, std::min(l, a) / 2 - 1, 0, 2 * G_PI);
                     gdk_cairo_set_source_rgba(cr, &c);
                     cairo_fill(cr);
                     return FALSE;
                   }),
                   nullptr);
  gtk_container_add(GTK_CONTAINER(b), circulo);
  std::weak_ptr<Editor> fraco = ed;
  std::string valor = cor;
  gtk::aoClicar(b, [fraco, valor] {
    auto e = fraco.lock();
    if (!e) return;
    e->dados["cor"] = valor;
    // Rebuilt from an idle: the clicked chip is among the rebuilt ones.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer d) -> gboolean {
                      if (auto x = static_cast<std::weak_ptr<Editor>*>(d)->lock(); x && x->raiz) refazerCor(x);
                      return G_SOURCE_REMOVE;
                    },
                    new std::weak_ptr<Editor>(e), +[](gpointer d) { delete static_cast<std::weak_ptr<Editor>*>(d); });
  });
  return b;
}

// ---- saved replies ----

GtkWidget* anexosDaResposta(const Dono& ed) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(caixa), titulo(ed->a("Anexos cadastrados")), FALSE, FALSE, 0);
  const Json& anexos = ed->e.retrato.anexos.json();
  bool algum = false;
  std::vector<std::string> marcados;
  if (auto it = ed->dados.find("anexos"); it != ed->dados.end() && it->is_array())
    for (const auto& a : *it)
      if (a.is_string()) marcados.push_back(a.get<std::string>());
  if (anexos.is_array())
    for (const auto& a : anexos) {
      if (!a.is_object()) continue;
      const std::string id = comoTexto(a, "id");
      algum = true;
      std::weak_ptr<Editor> fraco = ed;
      const bool marcado = std::find(marcados.begin(), marcados.end(), id) != marcados.end();
      gtk_box_pack_start(GTK_BOX(caixa), linhaDeMarcar("editor-anexo-" + id, comoTexto(a, "nome"), comoTexto(a, "mime"),
                                                       marcado,
                                                       [fraco, id](bool sim) {
                                                         if (auto e = fraco.lock()) ea::alternarAnexo(e->dados, id, sim);
                                                       }),
                         FALSE, FALSE, 0);
    }
  if (!algum) {
    GtkWidget* nada = gtk_label_new(ed->a("Nenhum item").c_str());
    gtk_widget_set_name(nada, "editor-anexos-vazio");
    gtk_label_set_xalign(GTK_LABEL(nada), 0);
    gtk_box_pack_start(GTK_BOX(caixa), nada, FALSE, FALSE, 0);
  }
  return caixa;
}

// ---- macros ----

std::vector<std::pair<std::string, std::string>> opcoesDaLista(const Json& lista) {
  std::vector<std::pair<std::string, std::string>> r;
  if (lista.is_array())
    for (const auto& x : lista)
      if (x.is_object()) r.emplace_back(comoTexto(x, "id"), comoTexto(x, "nome"));
  return r;
}

void _macroRefazer(const Dono& ed);

void mudarAcao(const std::weak_ptr<Editor>& fraco, std::size_t i, const char* chave, const std::string& valor) {
  auto e = fraco.lock();
  if (!e) return;
  Json acoes = ea::acoesDe(e->dados);
  if (i >= acoes.size()) return;
  acoes[i][chave] = valor;
  e->dados["acoes"] = std::move(acoes);
}

void agendarMacro(const std::weak_ptr<Editor>& fraco) {
  // From an idle: the control that asked is among those rebuilt.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer d) -> gboolean {
                    if (auto x = static_cast<std::weak_ptr<Editor>*>(d)->lock(); x && x->raiz) _macroRefazer(x);
                    return G_SOURCE_REMOVE;
                  },
                  new std::weak_ptr<Editor>(fraco), +[](gpointer d) { delete static_cast<std::weak_ptr<Editor>*>(d); });
}

void _macroRefazer(const Dono& ed) {
  gtk::esvaziar(ed->acoes);
  const Json acoes = ea::acoesDe(ed->dados);
  std::weak_ptr<Editor> fraco = ed;
  const std::vector<std::pair<std::string, std::string>> tipos = {
      {"etiquetar", ed->a("Etiquetar")}, {"atribuir", ed->a("Atribuir")},
      {"responder", ed->a("Responder")}, {"resolver", ed->a("Resolver")}};
  for (std::size_t i = 0; i < acoes.size(); ++i) {
    const std::string prefixo = "editor-acao-" + std::to_string(i);
    const std::string tipo = comoTexto(acoes[i], "tipo");
    GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(linha),
                       _escolha(ed, "Adicionar ação", tipo, tipos,
                                [fraco, i](const std::string& novo) {
                                  auto e = fraco.lock();
                                  if (!e) return;
                                  const Json atual = ea::acoesDe(e->dados);
                                  if (i < atual.size() && comoTexto(atual[i], "tipo") == novo) return;
                                  ea::trocarTipoDaAcao(e->dados, i, novo);
                                  agendarMacro(fraco);
                                },
                                prefixo + "-tipo"),
                       TRUE, TRUE, 0);
    GtkWidget* remover = gtk::botaoDeIcone("list-remove-symbolic", (prefixo + "-remover").c_str(),
                                           ed->a("Remover ação").c_str());
    gtk_widget_set_valign(remover, GTK_ALIGN_CENTER);
    gtk::aoClicar(remover, [fraco, i] {
      auto e = fraco.lock();
      if (!e) return;
      Json lista = ea::acoesDe(e->dados);
      if (i < lista.size()) lista.erase(i);
      e->dados["acoes"] = std::move(lista);
      agendarMacro(fraco);
    });
    gtk_box_pack_start(GTK_BOX(linha), remover, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bloco), linha, FALSE, FALSE, 0);
    if (tipo == "etiquetar")
      gtk_box_pack_start(GTK_BOX(bloco),
                         _escolha(ed, "Etiquetas", comoTexto(acoes[i], "etiqueta"),
                                  opcoesDaLista(ed->e.retrato.etiquetas.json()),
                                  [fraco, i](const std::string& v) { mudarAcao(fraco, i, "etiqueta", v); },
                                  prefixo + "-valor"),
                         FALSE, FALSE, 0);
    else if (tipo == "responder")
      gtk_box_pack_start(GTK_BOX(bloco),
                         _escolha(ed, "Respostas prontas", comoTexto(acoes[i], "resposta"),
                                  opcoesDaLista(ed->e.retrato.respostas.json()),
                                  [fraco, i](const std::string& v) { mudarAcao(fraco, i, "resposta", v); },
                                  prefixo + "-valor"),
                         FALSE, FALSE, 0);
    else if (tipo == "atribuir") {
      std::vector<std::pair<std::string, std::string>> pessoas;
      for (const auto& p : ea::pessoasAtribuiveis(ed->e.pessoas))
        pessoas.emplace_back(comoTexto(p, "id"), ea::nomeDaPessoa(p));
      gtk_box_pack_start(GTK_BOX(bloco),
                         _escolha(ed, "Agentes", comoTexto(acoes[i], "agente"), pessoas,
                                  [fraco, i](const std::string& v) { mudarAcao(fraco, i, "agente", v); },
                                  prefixo + "-valor"),
                         FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(ed->acoes), bloco, FALSE, FALSE, 0);
  }
  GtkWidget* adicionar = gtk_button_new_with_label(ed->a("Adicionar ação").c_str());
  gtk_widget_set_name(adicionar, "editor-adicionar-acao");
  gtk_widget_set_halign(adicionar, GTK_ALIGN_START);
  gtk_widget_set_sensitive(adicionar, acoes.size() < ea::kMaximoDeAcoes);
  gtk::aoClicar(adicionar, [fraco] {
    auto e = fraco.lock();
    if (!e) return;
    Json lista = ea::acoesDe(e->dados);
    if (lista.size() >= ea::kMaximoDeAcoes) return;
    lista.push_back(Json{{"tipo", "etiquetar"}});
    e->dados["acoes"] = std::move(lista);
    agendarMacro(fraco);
  });
  gtk_box_pack_start(GTK_BOX(ed->acoes), adicionar, FALSE, FALSE, 0);
  gtk_widget_show_all(ed->acoes);
}

GtkWidget* _macro(const Dono& ed) {
  ed->acoes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(ed->acoes, "editor-acoes");
  _macroRefazer(ed);
  return ed->acoes;
}

GtkWidget* itemForm(const Dono& ed) {
  GtkWidget* form = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_box_pack_start(GTK_BOX(form), _texto(ed, "Nome", "nome", {}, "editor-campo-nome"), FALSE, FALSE, 0);
  const std::string& tipo = ed->e.tipo;
  if (tipo == "respostas") {
    gtk_box_pack_start(GTK_BOX(form), _texto(ed, "Atalho", "atalho", {.limite = 40}, "editor-campo-atalho"), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(form),
                       _texto(ed, "Texto", "texto",
                              {.ajuda = "Variáveis: {nome}, {agente}, {empresa}", .limite = 4000, .linhas = 3,
                               .obrigatorio = false},
                              "editor-campo-texto"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(form), anexosDaResposta(ed), FALSE, FALSE, 0);
  } else if (tipo == "etiquetas") {
    ed->chipsDeCor = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(ed->chipsDeCor, "editor-cores");
    gtk_box_pack_start(GTK_BOX(form), ed->chipsDeCor, FALSE, FALSE, 0);
    ed->lugarDaCor = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(form), ed->lugarDaCor, FALSE, FALSE, 0);
    refazerCor(ed);
  } else if (tipo == "macros") {
    gtk_box_pack_start(GTK_BOX(form), _macro(ed), FALSE, FALSE, 0);
  } else if (tipo == "artigos") {
    gtk_box_pack_start(GTK_BOX(form),
                       _texto(ed, "Texto", "texto", {.limite = 20000, .linhas = 10}, "editor-campo-texto"), FALSE,
                       FALSE, 0);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* r = gtk_label_new(ed->a("Publicado").c_str());
    gtk_box_pack_start(GTK_BOX(linha), r, FALSE, FALSE, 0);
    GtkWidget* sw = gtk_switch_new();
    gtk_widget_set_name(sw, "editor-publicado");
    nomear(sw, ed->a("Publicado"));
    auto pub = ed->dados.find("publicado");
    gtk_switch_set_active(GTK_SWITCH(sw), pub != ed->dados.end() && pub->is_boolean() && pub->get<bool>());
    g_signal_connect_data(sw, "notify::active", G_CALLBACK(+[](GtkSwitch* s, GParamSpec*, gpointer d) {
                            if (auto e = static_cast<std::weak_ptr<Editor>*>(d)->lock())
                              e->dados["publicado"] = static_cast<bool>(gtk_switch_get_active(s));
                          }),
                          new std::weak_ptr<Editor>(ed),
                          +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Editor>*>(d); }, GConnectFlags(0));
    gtk_box_pack_end(GTK_BOX(linha), sw, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(form), linha, FALSE, FALSE, 0);
  }
  return form;
}

void _salvar(const Dono& ed) {
  bool certo = true;
  std::erase_if(ed->validadores, [](const auto& v) { return !v->vivo; });
  for (const auto& v : ed->validadores) {
    auto erro = v->conferir();
    gtk::definirTexto(v->erro, erro.value_or(""));
    gtk_widget_set_visible(v->erro, erro.has_value());
    if (erro) certo = false;
  }
  if (!certo) return;
  if (ed->e.tipo == "macros" && !ea::macroPodeSalvar(ea::acoesDe(ed->dados))) {
    visual_mensagens::avisarMensagens(ed->raiz, ed->a(kFalta));
    return;
  }
  ed->fechado = true;
  auto aoFechar = std::move(ed->aoFechar);
  GtkWidget* raiz = ed->raiz;
  if (aoFechar) aoFechar(ValorJson(ed->dados));
  if (Navegador* n = raiz ? navegadorDe(raiz) : nullptr) n->desempilhar();
}

} // namespace

} // namespace zerezi::editor_atendimento_detalhe

namespace zerezi {

GtkWidget* EditorAtendimentoPage(EditorAtendimento editor, std::function<void(std::optional<ValorJson>)> aoFechar) {
  using namespace editor_atendimento_detalhe;
  auto ed = std::make_shared<Editor>();
  ed->e = std::move(editor);
  ed->aoFechar = std::move(aoFechar);
  ed->dados = editor_atendimento::dadosIniciais(ed->e);
  if (ed->config()) {
    const Json& h = ed->dados["horarios"];
    ed->horarioComercial = (h.is_object() || h.is_array()) && !h.empty();
  }

  GtkWidget* cabecalho = conta_extra::cabecalho(ed->a(editor_atendimento::tituloDoTipo(ed->e.tipo)), false);
  GtkWidget* salvar = gtk_button_new_with_label(ed->a("Salvar").c_str());
  gtk_widget_set_name(salvar, "editor-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(salvar), "suggested-action");
  gtk_widget_set_valign(salvar, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(cabecalho), salvar, FALSE, FALSE, 0);

  GtkWidget* form = ed->config() ? _configuracao(ed) : itemForm(ed);
  gtk_container_set_border_width(GTK_CONTAINER(form), 16);
  GtkWidget* raiz = conta_extra::pagina("editor-atendimento", cabecalho, Miolo(form, 820));
  ed->raiz = raiz;
  g_object_set_data_full(G_OBJECT(raiz), "editor-atendimento", new Dono(ed),
                         +[](gpointer d) { delete static_cast<Dono*>(d); });
  std::weak_ptr<Editor> fraco = ed;
  gtk::aoClicar(salvar, [fraco] {
    if (auto e = fraco.lock(); e && !e->fechado) _salvar(e);
  });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* d = static_cast<Dono*>(g_object_get_data(G_OBJECT(w), "editor-atendimento"));
                     if (!d) return;
                     Editor& e = **d;
                     e.raiz = nullptr;
                     if (e.fechado) return;
                     e.fechado = true;
                     // Left without saving: nothing comes back.
                     if (auto f = std::move(e.aoFechar)) f(std::nullopt);
                   }),
                   nullptr);
  gtk_widget_show_all(raiz);
  return raiz;
}

} // namespace zerezi
