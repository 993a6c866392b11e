#include "ui/galeria/visualizador_midia.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <stdexcept>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "core/documentos/guarda_de_abertura.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/galeria/paginas_da_galeria.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::galeria {

namespace {

constexpr const char* kEscopo = "zerezi-escopo-galeria";

const char* iconeDe(TipoDeMidia t) {
  switch (t) {
  case TipoDeMidia::imagem: return "image-x-generic";
  case TipoDeMidia::pdf: return "x-office-document";
  case TipoDeMidia::video: return "video-x-generic";
  case TipoDeMidia::audio: return "audio-x-generic";
  case TipoDeMidia::texto: return "text-x-generic";
  case TipoDeMidia::documento: break;
  }
  return "text-x-generic-template";
}

std::string sessao() {
  Store& s = nucleo(zerezi::NucleoDoEstado::instance()).store;
  const std::string dono = s.chaveDoDonoDasTarefas();
  return std::to_string(s.geracaoDaConta()) + "|" + (dono.empty() ? std::string("-") : dono);
}

// One item's file: looked up once per position and opening.
struct Busca {
  bool pronta = false;
  bool falhou = false;
  std::optional<std::string> arquivo;
  std::vector<std::function<void()>> aoTerminar;
};

struct Visualizador : std::enable_shared_from_this<Visualizador> {
  std::vector<MidiaVisualizavel> itens;
  PosicaoDaGaleria posicao{1, 0};
  std::function<bool()> aindaVale;
  base::Ouvivel* custodia = nullptr;
  std::function<void()> aoFechar;
  std::string carimbo;
  bool contaMudou = false;
  bool aberto = true;
  std::map<int, std::shared_ptr<Busca>> buscas;
  std::vector<std::pair<base::Ouvivel*, base::Ouvivel::Id>> ouvintes;

  GtkWidget* tela = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* icone = nullptr;
  GtkWidget* nome = nullptr;
  GtkWidget* rotuloPosicao = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* anterior = nullptr;
  GtkWidget* proximo = nullptr;
  GtkWidget* tira = nullptr;
  GtkWidget* acoesLargas = nullptr;
  GtkWidget* menuDeAcoes = nullptr;
  std::vector<GtkWidget*> soDeImagem;

  const MidiaVisualizavel& atual() const { return itens[static_cast<std::size_t>(posicao.atual())]; }

  void fechar() {
    if (!aberto) return;
    aberto = false;
    for (auto [o, id] : ouvintes) o->removerOuvinte(id);
    ouvintes.clear();
    if (aoFechar) aoFechar();
  }

  void avisar(const std::string& texto) {
    if (aberto && tela) avisarNoTopo(tela, AvisoNoTopo{texto});
  }

  void conferir() {
    if (!aberto || contaMudou) return;
    if (sessao() == carimbo && (!aindaVale || aindaVale())) return;
    contaMudou = true;
    gtk::esvaziar(conteudo);
    GtkWidget* b = gtk_button_new_with_label(t("A conta mudou. Abra novamente."));
    gtk_widget_set_name(b, "visualizador-midia-conta-mudou");
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name("window-close", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_widget_set_halign(b, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk_widget_set_vexpand(b, TRUE);
    std::weak_ptr<Visualizador> fraco = weak_from_this();
    gtk::aoClicar(b, [fraco] {
      if (auto v = fraco.lock()) v->fechar();
    });
    gtk_box_pack_start(GTK_BOX(conteudo), b, TRUE, TRUE, 0);
    gtk_widget_show_all(conteudo);
  }

  std::shared_ptr<Busca> buscar(int i) {
    auto& b = buscas[i];
    if (b) return b;
    b = std::make_shared<Busca>();
    base::disparar(obter(weak_from_this(), b, itens[static_cast<std::size_t>(i)].arquivo),
                   "obter o arquivo da galeria");
    return b;
  }

  static base::Tarefa<void> obter(std::weak_ptr<Visualizador> fraco, std::shared_ptr<Busca> b,
                                  std::function<base::Tarefa<std::optional<std::string>>()> arquivo) {
    try {
      if (arquivo) b->arquivo = co_await arquivo();
    } catch (const std::exception&) {
      b->falhou = true;
    }
    // A file that arrives under another account is dropped.
    auto v = fraco.lock();
    if (!v || !v->aberto) b->arquivo.reset();
    if (v) v->conferir();
    if (v && v->contaMudou) b->arquivo.reset();
    b->pronta = true;
    auto fila = std::move(b->aoTerminar);
    for (auto& f : fila) f();
  }

  // Runs `f` with the current item's file once it is there, if still valid.
  void comArquivoAtual(std::function<void(const MidiaVisualizavel&, const std::string&)> f) {
    const int i = posicao.atual();
    auto b = buscar(i);
    std::weak_ptr<Visualizador> fraco = weak_from_this();
    auto seguir = [fraco, b, i, f = std::move(f)] {
      auto v = fraco.lock();
      if (!v || !v->aberto || v->contaMudou) return;
      if (b->falhou) return v->avisar(t("Não consegui abrir o arquivo"));
      if (b->arquivo) f(v->itens[static_cast<std::size_t>(i)], *b->arquivo);
    };
    if (b->pronta) seguir();
    else b->aoTerminar.push_back(std::move(seguir));
  }

  void abrirCom() {
    std::weak_ptr<Visualizador> fraco = weak_from_this();
    comArquivoAtual([fraco](const MidiaVisualizavel& m, const std::string& arquivo) {
      auto v = fraco.lock();
      if (!v) return;
      if (abertura::extensaoExecutavel(m.nome))
        return v->avisar(t("Este tipo de arquivo não abre aqui por segurança. Baixe se confiar na origem."));
      base::disparar(abrirFora(fraco, arquivo), "abrir o arquivo da galeria");
    });
  }

  static base::Tarefa<void> abrirFora(std::weak_ptr<Visualizador> fraco, std::string arquivo) {
    std::optional<std::string> falha;
    try {
      co_await AberturaDeUrls::instance().abrirArquivo(arquivo);
    } catch (const std::invalid_argument& e) {
      falha = e.what();
    } catch (const std::exception&) {
      falha = t("Não consegui abrir o arquivo");
    }
    if (auto v = fraco.lock(); v && falha) v->avisar(*falha);
  }

  void copiar() {
    std::weak_ptr<Visualizador> fraco = weak_from_this();
    comArquivoAtual([fraco](const MidiaVisualizavel& m, const std::string& arquivo) {
      auto v = fraco.lock();
      if (!v) return;
      GtkClipboard* c = gtk_widget_get_clipboard(v->tela, GDK_SELECTION_CLIPBOARD);
      bool ok = false;
      if (m.tipo() == TipoDeMidia::imagem) {
        if (GdkPixbuf* p = gdk_pixbuf_new_from_file(arquivo.c_str(), nullptr)) {
          gtk_clipboard_set_image(c, p);
          g_object_unref(p);
          ok = true;
        }
      } else if (gchar* uri = g_filename_to_uri(arquivo.c_str(), nullptr, nullptr)) {
        GtkTargetList* lista = gtk_target_list_new(nullptr, 0);
        gtk_target_list_add_uri_targets(lista, 0);
        gint n = 0;
        GtkTargetEntry* alvos = gtk_target_table_new_from_list(lista, &n);
        ok = gtk_clipboard_set_with_data(
            c, alvos, static_cast<guint>(n),
            +[](GtkClipboard*, GtkSelectionData* s, guint, gpointer d) {
              gchar* uris[] = {static_cast<gchar*>(d), nullptr};
              gtk_selection_data_set_uris(s, uris);
            },
            +[](GtkClipboard*, gpointer d) { g_free(d); }, uri);
        if (!ok) g_free(uri);
        gtk_target_table_free(alvos, n);
        gtk_target_list_unref(lista);
      }
      v->avisar(ok ? t("Copiado") : t("Não consegui copiar o arquivo"));
    });
  }

  void pelaFonte(bool baixar) {
    std::weak_ptr<Visualizador> fraco = weak_from_this();
    comArquivoAtual([fraco, baixar](const MidiaVisualizavel& m, const std::string& arquivo) {
      auto v = fraco.lock();
      const auto& acoes = AcoesDeArquivo::instalar();
      const auto& f = baixar ? acoes.baixar : acoes.compartilhar;
      if (v && f) f(v->tela, arquivo, m.mime, m.nome);
    });
  }

  GtkWidget* paginaDe(int i) {
    const MidiaVisualizavel& m = itens[static_cast<std::size_t>(i)];
    auto b = buscar(i);
    if (!b->pronta) {
      std::weak_ptr<Visualizador> fraco = weak_from_this();
      b->aoTerminar.push_back([fraco, i] {
        if (auto v = fraco.lock(); v && v->aberto && !v->contaMudou && v->posicao.atual() == i) v->mostrarPagina();
      });
      return spinnerDaGaleria();
    }
    if (b->falhou || !b->arquivo) return avisoDaGaleria("network-offline", t("Não consegui abrir o arquivo"));
    std::weak_ptr<Visualizador> fraco = weak_from_this();
    auto abrir = [fraco] {
      if (auto v = fraco.lock()) v->abrirCom();
    };
    switch (m.tipo()) {
    case TipoDeMidia::imagem:
      return paginaDeImagem(*b->arquivo, posicao.escala(), [fraco] {
        if (auto v = fraco.lock(); v && v->aberto && !v->contaMudou) {
          v->posicao.alternarZoom();
          v->mostrarPagina();
        }
      });
    case TipoDeMidia::pdf: return paginaDePdf(*b->arquivo, abrir);
    case TipoDeMidia::audio: return paginaDeAudio(*b->arquivo);
    case TipoDeMidia::texto: return paginaDeTexto(*b->arquivo);
    case TipoDeMidia::video: {
      GtkWidget* bt = gtk_button_new_with_label(t("Reproduzir"));
      gtk_widget_set_name(bt, "visualizador-midia-video-sistema");
      gtk::aoClicar(bt, abrir);
      return avisoDaGaleria(iconeDe(TipoDeMidia::video), t("O vídeo abre no reprodutor do sistema."), bt);
    }
    case TipoDeMidia::documento: break;
    }
    GtkWidget* bt = gtk_button_new_with_label(t("Abrir com…"));
    gtk_widget_set_name(bt, "visualizador-midia-abrir-com-central");
    gtk::aoClicar(bt, abrir);
    return avisoDaGaleria(iconeDe(TipoDeMidia::documento), m.nome + "\n" + t("Sem prévia para este tipo de arquivo."),
                          bt);
  }

  void mostrarPagina() {
    gtk::esvaziar(corpo);
    const int i = posicao.atual();
    GtkWidget* p = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(p, ("visualizador-midia-pagina-" + std::to_string(i)).c_str());
    gtk_box_pack_start(GTK_BOX(p), paginaDe(i), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(corpo), p);
    gtk_widget_show_all(corpo);
  }

  void mostrar() {
    const MidiaVisualizavel& m = atual();
    gtk_image_set_from_icon_name(GTK_IMAGE(icone), iconeDe(m.tipo()), GTK_ICON_SIZE_BUTTON);
    gtk::definirTexto(nome, m.nome);
    gtk::definirTexto(rotuloPosicao,
                      std::to_string(posicao.atual() + 1) + "/" + std::to_string(posicao.quantidade()));
    const bool varios = posicao.quantidade() > 1;
    gtk_widget_set_visible(rotuloPosicao, varios);
    gtk_widget_set_visible(anterior, varios && posicao.temAnterior());
    gtk_widget_set_visible(proximo, varios && posicao.temProximo());
    for (GtkWidget* w : soDeImagem) gtk_widget_set_visible(w, m.tipo() == TipoDeMidia::imagem);
    if (tira) {
      GList* filhos = gtk_container_get_children(GTK_CONTAINER(tira));
      int n = 0;
      for (GList* l = filhos; l; l = l->next, ++n) {
        GtkStyleContext* s = gtk_widget_get_style_context(GTK_WIDGET(l->data));
        if (n == posicao.atual()) gtk_style_context_add_class(s, "atual");
        else gtk_style_context_remove_class(s, "atual");
      }
      g_list_free(filhos);
    }
    mostrarPagina();
  }

  void ir(int delta) {
    if (contaMudou || !posicao.ir(delta)) return;
    mostrar();
  }

  void ampliar(double fator) {
    const double antes = posicao.escala();
    posicao.ampliar(fator);
    if (posicao.escala() != antes && !contaMudou && atual().tipo() == TipoDeMidia::imagem) mostrarPagina();
  }
};

// The picture with its previous and next arrows, and the strip of thumbnails when there are several items.
template <class Com>
void meioDoVisualizador(Visualizador* v, const Com& com) {
  GtkWidget* meio = gtk_overlay_new();
  gtk_widget_set_vexpand(meio, TRUE);
  v->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(meio), v->corpo);
  v->anterior = gtk::botaoDeIcone("go-previous", "visualizador-midia-anterior", t("Anterior"));
  v->proximo = gtk::botaoDeIcone("go-next", "visualizador-midia-proximo", t("Próximo"));
  for (GtkWidget* s : {v->anterior, v->proximo}) {
    gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
    gtk_widget_set_no_show_all(s, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(meio), s);
  }
  gtk_widget_set_halign(v->anterior, GTK_ALIGN_START);
  gtk_widget_set_halign(v->proximo, GTK_ALIGN_END);
  gtk::aoClicar(v->anterior, com([](Visualizador& x) { x.ir(-1); }));
  gtk::aoClicar(v->proximo, com([](Visualizador& x) { x.ir(+1); }));
  gtk_box_pack_start(GTK_BOX(v->conteudo), meio, TRUE, TRUE, 0);

  if (v->itens.size() > 1) {
    v->tira = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(v->tira, "visualizador-midia-tira");
    gtk_widget_set_size_request(v->tira, -1, 64);
    gtk_widget_set_halign(v->tira, GTK_ALIGN_CENTER);
    for (std::size_t i = 0; i < v->itens.size(); ++i) {
      const std::string chave = "visualizador-midia-miniatura-" + std::to_string(i);
      GtkWidget* b = gtk::botaoDeIcone(iconeDe(v->itens[i].tipo()), chave.c_str(), v->itens[i].nome.c_str());
      gtk_widget_set_size_request(b, 56, 56);
      const int alvo = static_cast<int>(i);
      gtk::aoClicar(b, com([alvo](Visualizador& x) { x.ir(alvo - x.posicao.atual()); }));
      gtk_box_pack_start(GTK_BOX(v->tira), b, FALSE, FALSE, 0);
    }
    GtkWidget* rolo = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolo), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(rolo), v->tira);
    gtk_box_pack_start(GTK_BOX(v->conteudo), rolo, FALSE, FALSE, 0);
  }
}

// The top bar: close, the item's icon, name and position, and its actions as buttons or, when narrow, a menu.
template <class Com>
void barraDoVisualizador(Visualizador* v, const Com& com) {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(barra, "visualizador-midia-barra");
  GtkWidget* fechar = gtk::botaoDeIcone("window-close", "visualizador-midia-fechar", t("Fechar"));
  gtk::aoClicar(fechar, com([](Visualizador& x) { x.fechar(); }));
  v->icone = gtk_image_new();
  v->nome = gtk_label_new("");
  gtk_widget_set_name(v->nome, "visualizador-midia-nome");
  gtk_label_set_ellipsize(GTK_LABEL(v->nome), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(v->nome), 0);
  gtk_widget_set_hexpand(v->nome, TRUE);
  v->rotuloPosicao = gtk_label_new("");
  gtk_widget_set_name(v->rotuloPosicao, "visualizador-midia-posicao");
  gtk_widget_set_no_show_all(v->rotuloPosicao, TRUE);
  gtk_box_pack_start(GTK_BOX(barra), fechar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), v->icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), v->nome, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(barra), v->rotuloPosicao, FALSE, FALSE, 0);

  struct Acao {
    const char* id;
    const char* icone;
    const char* rotulo;
    std::function<void()> fazer;
    bool soImagem;
  };
  std::vector<Acao> acoes = {
      {"menos", "zoom-out", "Reduzir", com([](Visualizador& x) { x.ampliar(2.0 / 3.0); }), true},
      {"mais", "zoom-in", "Ampliar", com([](Visualizador& x) { x.ampliar(1.5); }), true},
      {"copiar", "edit-copy", "Copiar", com([](Visualizador& x) { x.copiar(); }), false},
  };
  if (AcoesDeArquivo::instalar().compartilhar)
    acoes.push_back({"compartilhar", "emblem-shared", "Compartilhar", com([](Visualizador& x) { x.pelaFonte(false); }),
                     false});
  if (AcoesDeArquivo::instalar().baixar)
    acoes.push_back({"baixar", "document-save", "Baixar", com([](Visualizador& x) { x.pelaFonte(true); }), false});
  acoes.push_back({"abrir-com", "document-open", "Abrir com…", com([](Visualizador& x) { x.abrirCom(); }), false});

  v->acoesLargas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_no_show_all(v->acoesLargas, TRUE);
  v->menuDeAcoes = gtk_menu_button_new();
  gtk_widget_set_name(v->menuDeAcoes, "visualizador-midia-acoes");
  gtk_widget_set_tooltip_text(v->menuDeAcoes, t("Mais ações"));
  atk_object_set_name(gtk_widget_get_accessible(v->menuDeAcoes), t("Mais ações"));
  gtk_widget_set_no_show_all(v->menuDeAcoes, TRUE);
  GtkWidget* menu = gtk_menu_new();
  for (const auto& a : acoes) {
    const std::string chave = std::string("visualizador-midia-") + a.id;
    GtkWidget* b = gtk::botaoDeIcone(a.icone, chave.c_str(), t(a.rotulo));
    gtk::aoClicar(b, a.fazer);
    gtk_widget_show(b);
    gtk_box_pack_start(GTK_BOX(v->acoesLargas), b, FALSE, FALSE, 0);
    GtkWidget* linha = gtk_menu_item_new();
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name(a.icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), gtk_label_new(t(a.rotulo)), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(linha), caixa);
    gtk_widget_set_name(linha, chave.c_str());
    g_signal_connect_data(
        linha, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
        new std::function<void()>(a.fazer),
        +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});
    gtk_widget_show_all(linha);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), linha);
    if (a.soImagem) {
      v->soDeImagem.push_back(b);
      v->soDeImagem.push_back(linha);
    }
  }
  gtk_menu_button_set_popup(GTK_MENU_BUTTON(v->menuDeAcoes), menu);
  gtk_box_pack_end(GTK_BOX(barra), v->menuDeAcoes, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(barra), v->acoesLargas, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(v->conteudo), barra, FALSE, FALSE, 0);
}

} // namespace

AcoesDeArquivo& AcoesDeArquivo::instalar() {
  static AcoesDeArquivo a;
  return a;
}

void definirEscopoGaleriaDeMidia(GtkWidget* lista, ItensDaGaleria itens) {
  g_object_set_data_full(G_OBJECT(lista), kEscopo, new ItensDaGaleria(std::move(itens)),
                         [](gpointer d) { delete static_cast<ItensDaGaleria*>(d); });
}

const ItensDaGaleria* escopoGaleriaDeMidia(GtkWidget* ponto) {
  for (GtkWidget* w = ponto; w; w = gtk_widget_get_parent(w))
    if (auto* e = static_cast<const ItensDaGaleria*>(g_object_get_data(G_OBJECT(w), kEscopo))) return e;
  return nullptr;
}

GtkWidget* criarVisualizadorDeMidia(std::vector<MidiaVisualizavel> itens, int indice,
                                    std::function<bool()> aindaVale, base::Ouvivel* custodia,
                                    std::function<void()> aoFechar) {
  auto v = std::make_shared<Visualizador>();
  v->posicao = PosicaoDaGaleria(static_cast<int>(itens.size()), indice);
  v->itens = std::move(itens);
  v->aindaVale = std::move(aindaVale);
  v->custodia = custodia;
  v->aoFechar = std::move(aoFechar);
  v->carimbo = sessao();
  std::weak_ptr<Visualizador> fraco = v;
  auto com = [fraco](auto f) {
    return [fraco, f] {
      if (auto x = fraco.lock()) f(*x);
    };
  };

  gtk::instalarCss("#visualizador-midia { background-color: rgba(0,0,0,0.87); color: white; }"
                   "#visualizador-midia-barra { background-color: rgba(0,0,0,0.54); }"
                   "#visualizador-midia-tira button { border: 1px solid rgba(255,255,255,0.2); }"
                   "#visualizador-midia-tira button.atual { border: 2px solid white; }");
  GtkWidget* tela = gtk_event_box_new();
  v->tela = tela;
  gtk_widget_set_name(tela, "visualizador-midia");
  gtk_widget_set_can_focus(tela, TRUE);
  v->conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(tela), v->conteudo);

  barraDoVisualizador(v.get(), com);

  meioDoVisualizador(v.get(), com);

  g_signal_connect(tela, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* r, gpointer d) {
                     auto* x = static_cast<Visualizador*>(d);
                     if (x->contaMudou) return;
                     const bool largo = r->width >= 720;
                     if (gtk_widget_get_visible(x->acoesLargas) != largo)
                       gtk_widget_set_visible(x->acoesLargas, largo);
                     if (gtk_widget_get_visible(x->menuDeAcoes) == largo)
                       gtk_widget_set_visible(x->menuDeAcoes, !largo);
                   }),
                   v.get());
  g_signal_connect(tela, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer d) -> gboolean {
                     auto* x = static_cast<Visualizador*>(d);
                     switch (e->keyval) {
                     case GDK_KEY_Left: x->ir(-1); return TRUE;
                     case GDK_KEY_Right: x->ir(+1); return TRUE;
                     case GDK_KEY_equal:
                     case GDK_KEY_plus:
                     case GDK_KEY_KP_Add: x->ampliar(1.5); return TRUE;
                     case GDK_KEY_minus:
                     case GDK_KEY_KP_Subtract: x->ampliar(2.0 / 3.0); return TRUE;
                     case GDK_KEY_Escape: x->fechar(); return TRUE;
                     default: return FALSE;
                     }
                   }),
                   v.get());

  auto conferir = [fraco] {
    if (auto x = fraco.lock()) x->conferir();
  };
  v->ouvintes.emplace_back(&nucleo(zerezi::NucleoDoEstado::instance()),
                           nucleo(zerezi::NucleoDoEstado::instance()).adicionarOuvinte(conferir));
  if (custodia) v->ouvintes.emplace_back(custodia, custodia->adicionarOuvinte(conferir));

  gtk_widget_show_all(v->conteudo);
  v->mostrar();
  g_signal_connect(tela, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) { gtk_widget_grab_focus(w); }), nullptr);
  // The screen owns the viewer; closing drops the listeners first.
  auto* dono = new std::shared_ptr<Visualizador>(v);
  g_object_set_data_full(G_OBJECT(tela), "zerezi-visualizador", dono, [](gpointer d) {
    auto* p = static_cast<std::shared_ptr<Visualizador>*>(d);
    (*p)->aoFechar = nullptr;
    (*p)->fechar();
    delete p;
  });
  return tela;
}

base::Tarefa<void> abrirVisualizadorDeMidia(GtkWidget* contexto, std::vector<MidiaVisualizavel> itens, int indice,
                                            base::Ouvivel* custodia, std::function<bool()> aindaVale) {
  if (itens.empty()) co_return;
  // Over the whole window: the root navigator's overlay, else the outermost
  // overlay around the opener.
  GtkWidget* sobre = Navegador::raiz() ? Navegador::raiz()->sobreposicao() : nullptr;
  if (!sobre)
    for (GtkWidget* w = contexto; w; w = gtk_widget_get_parent(w))
      if (GTK_IS_OVERLAY(w)) sobre = w;
  if (!sobre) co_return;
  GtkWidget* tela = criarVisualizadorDeMidia(std::move(itens), indice, std::move(aindaVale), custodia, {});
  auto fechado = vidaDe(tela);
  auto* v = static_cast<std::shared_ptr<Visualizador>*>(g_object_get_data(G_OBJECT(tela), "zerezi-visualizador"));
  (*v)->aoFechar = [tela] {
    // Destroyed from the loop: the close may come from inside the screen's own handler.
    g_idle_add(+[](gpointer d) -> gboolean {
      gtk_widget_destroy(GTK_WIDGET(d));
      g_object_unref(d);
      return G_SOURCE_REMOVE;
    }, g_object_ref(tela));
  };
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), tela);
  gtk_widget_show(tela);
  gtk_widget_grab_focus(tela);
  while (*fechado) co_await base::esperar(std::chrono::milliseconds(100));
}

base::Tarefa<void> abrirMidiaNaGaleria(GtkWidget* contexto, MidiaVisualizavel midia, std::function<bool()> aindaVale,
                                       base::Ouvivel* custodia) {
  std::vector<MidiaVisualizavel> itens;
  if (const auto* escopo = escopoGaleriaDeMidia(contexto)) itens = (*escopo)();
  int indice = -1;
  for (std::size_t i = 0; i < itens.size() && indice < 0; ++i)
    if (itens[i].id == midia.id) indice = static_cast<int>(i);
  if (indice < 0) {
    itens = {std::move(midia)};
    indice = 0;
  }
  co_await abrirVisualizadorDeMidia(contexto, std::move(itens), indice, custodia, std::move(aindaVale));
}

} // namespace zerezi::galeria
