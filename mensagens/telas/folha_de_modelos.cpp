#include "mensagens/telas/folha_de_modelos.hpp"

#include <gtk/gtk.h>

#include <cctype>
#include <exception>
#include <utility>

#include "base/tarefa.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace folha_de_modelos_detalhe {

std::string aparado(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

} // namespace folha_de_modelos_detalhe

std::string previaDoModelo(std::string_view texto, const std::vector<std::string>& valores) {
  using namespace folha_de_modelos_detalhe;
  std::string r;
  std::size_t i = 0;
  while (i < texto.size()) {
    if (texto.compare(i, 2, "{{") == 0) {
      std::size_t j = i + 2;
      while (j < texto.size() && std::isspace(static_cast<unsigned char>(texto[j]))) ++j;
      const std::size_t ini = j;
      while (j < texto.size() && std::isdigit(static_cast<unsigned char>(texto[j]))) ++j;
      const std::size_t fimNum = j;
      while (j < texto.size() && std::isspace(static_cast<unsigned char>(texto[j]))) ++j;
      if (fimNum > ini && fimNum - ini <= 6 && texto.compare(j, 2, "}}") == 0) {
        const std::string num(texto.substr(ini, fimNum - ini));
        const std::size_t n = std::stoul(num);
        if (n >= 1 && n <= valores.size()) {
          const std::string v = aparado(valores[n - 1]);
          r += v.empty() ? "{{" + std::to_string(n) + "}}" : v;
          i = j + 2;
          continue;
        }
      }
    }
    r += texto[i];
    ++i;
  }
  return r;
}

namespace folha_de_modelos_detalhe {

struct Folha {
  std::shared_ptr<ContextoConversaMensagens> ctx;
  std::shared_ptr<bool> viva = std::make_shared<bool>(true);
  std::function<void(std::optional<EnvioDaConversa>)> fechar;
  bool fechada = false;

  std::optional<std::vector<ModeloDaConversa>> modelos;
  std::optional<std::string> aviso;
  std::optional<ModeloDaConversa> escolhido;
  std::vector<GtkWidget*> campos; // one entry per variable, inside its row
  std::vector<GtkWidget*> linhas; // label and entry; referenced while the sheet lives
  bool enviando = false;

  GtkWidget* raiz = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* giro = nullptr;
  GtkWidget* avisoRotulo = nullptr;
  GtkWidget* listaRolagem = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* formulario = nullptr;
  GtkWidget* previa = nullptr;
  GtkWidget* caixaCampos = nullptr;
  GtkWidget* enviar = nullptr;

  ~Folha() { soltarCampos(); }
  void soltarCampos() {
    for (GtkWidget* l : linhas) {
      if (GtkWidget* pai = gtk_widget_get_parent(l)) gtk_container_remove(GTK_CONTAINER(pai), l);
      g_object_unref(l);
    }
    linhas.clear();
    campos.clear();
  }
  bool atual() const { return *viva && ctx->sessaoAtual(); }
  void terminar(std::optional<EnvioDaConversa> r) {
    if (fechada) return;
    fechada = true;
    if (fechar) fechar(std::move(r));
  }
};

using F = std::shared_ptr<Folha>;

void desenhar(const F& f);
base::Tarefa<void> carregar(F f);

std::vector<std::string> valores(const Folha& f) {
  std::vector<std::string> r;
  for (GtkWidget* c : f.campos) r.push_back(aparado(gtk_entry_get_text(GTK_ENTRY(c))));
  return r;
}

void mostrarPrevia(Folha& f) {
  const std::string texto = f.escolhido ? previaDoModelo(f.escolhido->texto, valores(f)) : std::string();
  gtk::definirTexto(f.previa, texto);
}

void escolher(const F& f, const ModeloDaConversa& m) {
  f->soltarCampos();
  for (int i = 0; i < m.variaveis; ++i) {
    GtkWidget* c = gtk_entry_new();
    const std::string rotulo = "{{" + std::to_string(i + 1) + "}}";
    const std::string nome = "mensagens-modelo-var-" + std::to_string(i);
    gtk_widget_set_name(c, nome.c_str());
    atk_object_set_name(gtk_widget_get_accessible(c), rotulo.c_str());
    gtk_entry_set_placeholder_text(GTK_ENTRY(c), rotulo.c_str());
    std::weak_ptr<Folha> fraco = f;
    auto* dono = new std::weak_ptr<Folha>(f);
    g_signal_connect_data(
        c, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
          if (auto p = static_cast<std::weak_ptr<Folha>*>(d)->lock(); p && *p->viva) mostrarPrevia(*p);
        }),
        dono, +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Folha>*>(d); }, GConnectFlags(0));
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    g_object_ref_sink(linha);
    GtkWidget* r = gtk_label_new(rotulo.c_str());
    gtk_label_set_width_chars(GTK_LABEL(r), 6);
    gtk_label_set_xalign(GTK_LABEL(r), 0);
    gtk_box_pack_start(GTK_BOX(linha), r, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), c, TRUE, TRUE, 0);
    f->campos.push_back(c);
    f->linhas.push_back(linha);
  }
  f->escolhido = m;
  desenhar(f);
  if (!f->campos.empty()) gtk_widget_grab_focus(f->campos.front());
}

base::Tarefa<void> enviar(F f) {
  if (!f->atual() || !f->escolhido || f->enviando) co_return;
  const std::vector<std::string> vs = valores(*f);
  for (const auto& v : vs)
    if (v.empty()) {
      f->ctx->avisar(t("Preencha todos os campos do modelo."));
      co_return;
    }
  f->enviando = true;
  desenhar(f);
  try {
    auto pedido = f->ctx->controle->enviarModelo(f->escolhido->capacidade, vs);
    EnvioDaConversa r = co_await std::move(pedido);
    if (f->atual()) f->terminar(std::move(r));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    const auto ep = std::current_exception();
    if (!f->atual()) co_return;
    if (enviadoOuIncerto(ep)) {
      // The thread tells what happened; the sheet must not invite a second send.
      f->terminar(EnvioDaConversa{});
      f->ctx->avisar(textoDoErroDeMensagens(ep));
      co_return;
    }
    f->enviando = false;
    f->escolhido.reset();
    f->modelos.reset();
    f->aviso.reset();
    desenhar(f);
    base::disparar(carregar(f), "carregar os modelos de Mensagens");
    f->ctx->avisar(textoDoErroDeMensagens(ep));
  }
}

base::Tarefa<void> carregar(F f) {
  if (!f->atual()) co_return;
  try {
    auto pedido = f->ctx->controle->carregarModelos();
    CatalogoModelosDaConversa c = co_await std::move(pedido);
    if (!f->atual()) co_return;
    f->modelos = std::move(c.modelos);
    f->aviso = c.aviso && !c.aviso->empty() ? c.aviso : std::nullopt;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!f->atual()) co_return;
    f->aviso = textoDoErroDeMensagens(std::current_exception());
  }
  desenhar(f);
}

GtkWidget* linhaDoModelo(const F& f, const ModeloDaConversa& m) {
  GtkWidget* b = gtk_button_new();
  const std::string nome = "mensagens-modelo-" + m.nome;
  gtk_widget_set_name(b, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(b), m.nome.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(m.nome.c_str());
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  estilizar(titulo, "label { font-weight: 700; }");
  const std::string corpo =
      m.suportado ? m.texto : std::string(t("Este modelo tem imagem ou link variável; envie pelo app do WhatsApp."));
  GtkWidget* texto = gtk_label_new(corpo.c_str());
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_lines(GTK_LABEL(texto), 3);
  gtk_label_set_ellipsize(GTK_LABEL(texto), PANGO_ELLIPSIZE_END);
  GtkWidget* idioma = gtk_label_new(m.idioma.c_str());
  gtk_label_set_xalign(GTK_LABEL(idioma), 0);
  estilizar(idioma, "label { font-size: 11px; color: alpha(@theme_fg_color, 0.6); }");
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), texto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), idioma, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), caixa);
  gtk_widget_set_sensitive(b, m.suportado);
  std::weak_ptr<Folha> fraco = f;
  gtk::aoClicar(b, [fraco, m] {
    if (auto p = fraco.lock(); p && p->atual() && m.suportado) escolher(p, m);
  });
  return b;
}

void desenhar(const F& f) {
  if (!*f->viva) return;
  gtk::definirTexto(f->titulo, f->escolhido ? f->escolhido->nome : std::string(t("Modelos aprovados")));
  const bool carregando = !f->modelos && !f->aviso;
  const bool vazia = !f->modelos || f->modelos->empty();
  gtk_widget_set_visible(f->giro, !f->escolhido && carregando);
  if (!f->escolhido && carregando)
    gtk_spinner_start(GTK_SPINNER(f->giro));
  else
    gtk_spinner_stop(GTK_SPINNER(f->giro));
  const bool mostrarAviso = !f->escolhido && !carregando && vazia;
  gtk_widget_set_visible(f->avisoRotulo, mostrarAviso);
  if (mostrarAviso)
    gtk::definirTexto(f->avisoRotulo, f->aviso.value_or(t("Nenhum modelo aprovado nesta conta. Crie e aprove modelos "
                                                           "no Gerenciador do WhatsApp da Meta.")));
  const bool mostrarLista = !f->escolhido && !carregando && !vazia;
  gtk_widget_set_visible(f->listaRolagem, mostrarLista);
  if (mostrarLista) {
    gtk::esvaziar(f->lista);
    for (const auto& m : *f->modelos) gtk_box_pack_start(GTK_BOX(f->lista), linhaDoModelo(f, m), FALSE, FALSE, 0);
    gtk_widget_show_all(f->lista);
  }
  gtk_widget_set_visible(f->formulario, f->escolhido.has_value());
  if (f->escolhido) {
    // The rows of the chosen template, in order; "Voltar" keeps them until the next choice.
    for (GtkWidget* l : f->linhas)
      if (!gtk_widget_get_parent(l)) gtk_box_pack_start(GTK_BOX(f->caixaCampos), l, FALSE, FALSE, 0);
    gtk_widget_show_all(f->caixaCampos);
    mostrarPrevia(*f);
  }
  gtk_widget_set_sensitive(f->enviar, !f->enviando);
}

void montar(const F& f) {
  std::weak_ptr<Folha> fraco = f;
  f->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(f->raiz, "mensagens-folha-modelos");
  atk_object_set_name(gtk_widget_get_accessible(f->raiz), t("Modelos aprovados"));
  gtk_container_set_border_width(GTK_CONTAINER(f->raiz), 16);
  f->titulo = gtk_label_new(t("Modelos aprovados"));
  gtk_widget_set_name(f->titulo, "mensagens-modelo-titulo");
  gtk_label_set_xalign(GTK_LABEL(f->titulo), 0);
  estilizar(f->titulo, "label { font-size: 16px; font-weight: 700; }");
  gtk_box_pack_start(GTK_BOX(f->raiz), f->titulo, FALSE, FALSE, 0);

  f->giro = gtk_spinner_new();
  gtk_widget_set_name(f->giro, "mensagens-modelo-carregando");
  gtk_box_pack_start(GTK_BOX(f->raiz), f->giro, FALSE, FALSE, 12);
  f->avisoRotulo = gtk_label_new("");
  gtk_widget_set_name(f->avisoRotulo, "mensagens-modelo-aviso");
  gtk_label_set_line_wrap(GTK_LABEL(f->avisoRotulo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(f->avisoRotulo), 0);
  gtk_box_pack_start(GTK_BOX(f->raiz), f->avisoRotulo, FALSE, FALSE, 0);

  f->listaRolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(f->listaRolagem, "mensagens-modelo-lista");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(f->listaRolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  f->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_add(GTK_CONTAINER(f->listaRolagem), f->lista);
  gtk_box_pack_start(GTK_BOX(f->raiz), f->listaRolagem, TRUE, TRUE, 0);

  f->formulario = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(f->formulario, "mensagens-modelo-formulario");
  f->previa = gtk_label_new("");
  gtk_widget_set_name(f->previa, "mensagens-modelo-previa");
  gtk_label_set_line_wrap(GTK_LABEL(f->previa), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(f->previa), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_xalign(GTK_LABEL(f->previa), 0);
  gtk_label_set_selectable(GTK_LABEL(f->previa), TRUE);
  estilizar(f->previa, "label { background-color: #DCF8C6; color: #111B21; padding: 8px 10px; border-radius: 8px; }");
  gtk_box_pack_start(GTK_BOX(f->formulario), f->previa, FALSE, FALSE, 0);
  f->caixaCampos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(f->formulario), f->caixaCampos, FALSE, FALSE, 0);
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  GtkWidget* voltar = gtk_button_new_with_label(t("Voltar"));
  gtk_widget_set_name(voltar, "mensagens-modelo-voltar");
  atk_object_set_name(gtk_widget_get_accessible(voltar), t("Voltar"));
  gtk::aoClicar(voltar, [fraco] {
    auto p = fraco.lock();
    if (!p || p->enviando) return;
    p->escolhido.reset();
    desenhar(p);
  });
  f->enviar = gtk_button_new_with_label(t("Enviar"));
  gtk_widget_set_name(f->enviar, "mensagens-modelo-enviar");
  atk_object_set_name(gtk_widget_get_accessible(f->enviar), t("Enviar"));
  gtk_style_context_add_class(gtk_widget_get_style_context(f->enviar), "suggested-action");
  gtk::aoClicar(f->enviar, [fraco] {
    if (auto p = fraco.lock()) base::disparar(enviar(p), "enviar o modelo de Mensagens");
  });
  gtk_box_pack_start(GTK_BOX(botoes), voltar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoes), f->enviar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(f->formulario), botoes, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(f->raiz), f->formulario, FALSE, FALSE, 0);

  gtk_widget_show_all(f->raiz);
  for (GtkWidget* w : {f->giro, f->avisoRotulo, f->listaRolagem, f->formulario}) {
    gtk_widget_set_no_show_all(w, TRUE);
    gtk_widget_hide(w);
  }
}

// The sheet's content follows the controller and is gone as soon as the
// session ends or the user may no longer answer.
GtkWidget* sobCustodia(std::shared_ptr<ContextoConversaMensagens> ctx, GtkWidget* conteudo) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "mensagens-custodia-modelos");
  gtk_box_pack_start(GTK_BOX(caixa), conteudo, TRUE, TRUE, 0);
  if (!ctx->controle) return caixa;
  struct Vigia {
    std::shared_ptr<ContextoConversaMensagens> ctx;
    std::uint64_t ouvinte = 0;
    GtkWidget* caixa = nullptr;
  };
  auto* v = new Vigia{ctx, 0, caixa};
  auto conferir = [v] {
    if (!v->caixa) return;
    if (!v->ctx->sessaoAtual() || !v->ctx->podeResponder()) gtk::esvaziar(v->caixa);
  };
  v->ouvinte = ctx->controle->adicionarOuvinte(conferir);
  g_signal_connect_data(
      caixa, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto* v = static_cast<Vigia*>(d);
        v->caixa = nullptr;
        if (v->ouvinte && *v->ctx->viva && v->ctx->controle) v->ctx->controle->removerOuvinte(std::exchange(v->ouvinte, 0));
      }),
      v, +[](gpointer d, GClosure*) { delete static_cast<Vigia*>(d); }, GConnectFlags(0));
  conferir();
  return caixa;
}

} // namespace folha_de_modelos_detalhe

GtkWidget* FolhaDeModelos(std::shared_ptr<ContextoConversaMensagens> contexto,
                          std::function<void(std::optional<EnvioDaConversa>)> fechar) {
  using namespace folha_de_modelos_detalhe;
  auto f = std::make_shared<Folha>();
  f->ctx = std::move(contexto);
  f->fechar = std::move(fechar);
  montar(f);
  GtkWidget* raiz = f->raiz;
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-folha-modelos", new F(f), [](gpointer d) {
    auto* p = static_cast<F*>(d);
    *(*p)->viva = false;
    delete p;
  });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     if (auto* p = static_cast<F*>(g_object_get_data(G_OBJECT(w), "zerezi-folha-modelos")))
                       *(*p)->viva = false;
                   }),
                   nullptr);
  desenhar(f);
  base::disparar(carregar(f), "carregar os modelos de Mensagens");
  return raiz;
}

void escolherModelo(std::shared_ptr<ContextoConversaMensagens> contexto) {
  using namespace folha_de_modelos_detalhe;
  if (!contexto || !contexto->sessaoAtual() || !contexto->conta()) return;
  auto resultado = std::make_shared<std::optional<EnvioDaConversa>>();
  auto construtor = [contexto, resultado](std::function<void()> fechar) -> GtkWidget* {
    GtkWidget* folha = FolhaDeModelos(contexto, [resultado, fechar](std::optional<EnvioDaConversa> r) {
      *resultado = std::move(r);
      // After the send's task has let go of the sheet.
      auto* f = new std::function<void()>(fechar);
      g_idle_add_full(
          G_PRIORITY_DEFAULT,
          +[](gpointer d) -> gboolean {
            (*static_cast<std::function<void()>*>(d))();
            return G_SOURCE_REMOVE;
          },
          f, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
    });
    return sobCustodia(contexto, folha);
  };
  largura::OpcoesDoPainel o;
  o.largura = 620;
  o.altura = 680;
  o.nome = "mensagens-painel-modelos";
  largura::abrirPainel(construtor, o, [contexto, resultado] {
    if (*resultado && resultado->value().falhaPersistenciaLocal && *contexto->viva && contexto->sessaoAtual())
      contexto->avisar(t("Não foi possível salvar"));
  });
}

} // namespace zerezi
