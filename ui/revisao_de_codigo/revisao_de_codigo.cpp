#include "ui/revisao_de_codigo/publico/revisao_de_codigo.hpp"

#include <algorithm>
#include <coroutine>
#include <cstring>
#include <memory>
#include <utility>

#include <gtk/gtk.h>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/git_guiado/painel_git_guiado.hpp"
#include "ui/previa/previa_page.hpp"
#include "ui/revisao_de_codigo/pecas_da_revisao.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

struct EstadoDaRevisao {
  EntradasDaRevisaoDeCodigo e;
  GtkWidget* dialogo = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* escolha = nullptr; // the narrow layout's drop-down
  GtkWidget* espera = nullptr;  // beside the dialog-wide actions
  std::string filtro;
  GtkWidget* painel = nullptr;
  GtkWidget* fechar = nullptr;
  std::vector<GtkWidget*> botoesGerais;
  std::string selecionado;
  int recargas = 0;
  bool ocupado = false;
  bool vivo = true;
};
using Revisao = std::shared_ptr<EstadoDaRevisao>;

void recarregar(const Revisao& r);

GtkWidget* rotulo(const std::string& texto, const char* classe = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

GtkWidget* negrito(const std::string& texto) {
  GtkWidget* l = gtk_label_new(nullptr);
  char* mk = g_markup_printf_escaped("<b>%s</b>", texto.c_str());
  gtk_label_set_markup(GTK_LABEL(l), mk);
  g_free(mk);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  return l;
}

void ficarOcupado(const Revisao& r, bool ocupado) {
  r->ocupado = ocupado;
  for (GtkWidget* b : r->botoesGerais) gtk_widget_set_sensitive(b, !ocupado);
  gtk_widget_set_sensitive(r->fechar, !ocupado);
  if (r->lista) gtk_widget_set_sensitive(r->lista, !ocupado);
  if (r->escolha) gtk_widget_set_sensitive(r->escolha, !ocupado);
  if (r->espera) {
    gtk_widget_set_visible(r->espera, ocupado);
    ocupado ? gtk_spinner_start(GTK_SPINNER(r->espera)) : gtk_spinner_stop(GTK_SPINNER(r->espera));
  }
}

// A yes-or-no question over the dialog, awaited.
class Confirmacao {
public:
  Confirmacao(GtkWidget* pai, const std::string& titulo, const std::string& texto) : e_(std::make_shared<Estado>()) {
    e_->d = gtk_message_dialog_new(GTK_WINDOW(pai), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                   titulo.c_str());
    gtk_widget_set_name(e_->d, "confirmar-revisao");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(e_->d), "%s", texto.c_str());
    gtk_dialog_add_button(GTK_DIALOG(e_->d), t("Cancelar"), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(e_->d), t("Confirmar"), GTK_RESPONSE_ACCEPT);
  }
  Confirmacao(const Confirmacao&) = delete;
  ~Confirmacao() {
    e_->vivo = false;
    if (e_->d) gtk_widget_destroy(std::exchange(e_->d, nullptr));
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    e_->h = h;
    g_signal_connect_data(e_->d, "response", G_CALLBACK(+[](GtkDialog*, int resposta, gpointer p) {
                            auto e = *static_cast<std::shared_ptr<Estado>*>(p);
                            if (!e->d) return;
                            e->sim = resposta == GTK_RESPONSE_ACCEPT;
                            gtk_widget_destroy(std::exchange(e->d, nullptr));
                            if (e->vivo) e->h.resume();
                          }),
                          new std::shared_ptr<Estado>(e_),
                          [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<Estado>*>(p); },
                          G_CONNECT_DEFAULT);
    gtk_widget_show_all(e_->d);
  }
  bool await_resume() const { return e_->sim; }

private:
  struct Estado {
    GtkWidget* d = nullptr;
    std::coroutine_handle<> h;
    bool sim = false;
    bool vivo = true;
  };
  std::shared_ptr<Estado> e_;
};

// One action at a time; whatever the outcome the pane loads again, and a
// failure is one notice.
base::Tarefa<void> agir(Revisao r, std::function<base::Tarefa<void>()> acao, std::optional<std::string> titulo,
                        std::string pergunta) {
  if (r->ocupado || !acao) co_return;
  if (titulo) {
    Confirmacao c(r->dialogo, *titulo, pergunta);
    const bool sim = co_await c;
    if (!sim || !r->vivo || r->ocupado) co_return;
  }
  ficarOcupado(r, true);
  std::string falha;
  try {
    co_await acao();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!r->vivo) co_return;
  ficarOcupado(r, false);
  if (!falha.empty()) avisarNoTopo(r->dialogo, AvisoNoTopo{.texto = falha});
  ++r->recargas;
  recarregar(r);
}

void disparar(const Revisao& r, std::function<base::Tarefa<void>()> acao, std::optional<std::string> titulo = {},
              std::string pergunta = {}) {
  base::disparar(agir(r, std::move(acao), std::move(titulo), std::move(pergunta)), "revisar as alterações");
}

GtkWidget* botao(const std::string& rotulo_, const char* nome, bool ativo, std::function<void()> aoClicar) {
  GtkWidget* b = gtk_button_new_with_label(rotulo_.c_str());
  gtk_widget_set_name(b, nome);
  gtk_widget_set_sensitive(b, ativo);
  auto* f = new std::function<void()>(std::move(aoClicar));
  g_signal_connect_data(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                          if (auto& f = *static_cast<std::function<void()>*>(p)) f();
                        }),
                        f, [](gpointer p, GClosure*) { delete static_cast<std::function<void()>*>(p); },
                        G_CONNECT_DEFAULT);
  return b;
}

GtkWidget* botaoDeIcone(const char* icone, const std::string& dica, const std::string& nome, bool ativo,
                        std::function<void()> aoClicar) {
  GtkWidget* b = botao("", nome.c_str(), ativo, std::move(aoClicar));
  gtk_button_set_label(GTK_BUTTON(b), nullptr);
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU));
  gtk_widget_set_tooltip_text(b, dica.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  return b;
}

bool escuro(const Revisao& r) { return gtk::temaEscuro() || (r->dialogo && gtk::textoClaro(r->dialogo)); }

// One page of a hunk's lines, coloured for the theme, monospace.
GtkWidget* linhasDaPagina(const HunkDoDiff& h, std::size_t pagina, bool noEscuro) {
  std::string mk;
  const std::size_t de = pagina * revisao::kLinhasPorPagina;
  const std::size_t ate = std::min(de + revisao::kLinhasPorPagina, h.linhas.size());
  for (std::size_t i = de; i < ate; ++i) {
    const LinhaDoDiff& l = h.linhas[i];
    const auto cores = revisao::coresDe(l.tipo, noEscuro);
    char* seguro = g_markup_escape_text(revisao::linhaVisual(l).c_str(), -1);
    if (cores.frente)
      mk += std::string("<span foreground=\"") + cores.frente + "\" background=\"" + cores.fundo + "\">" + seguro +
            "</span>";
    else
      mk += std::string("<span fgalpha=\"65%\">") + seguro + "</span>";
    g_free(seguro);
    if (i + 1 < ate) mk += "\n";
  }
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(l),
                       ("<span font_family=\"monospace\" size=\"11776\" line_height=\"1.35\">" + mk + "</span>").c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_yalign(GTK_LABEL(l), 0);
  gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  gtk_widget_set_name(l, "linhas-do-trecho");
  return l;
}

// A hunk card's page: long hunks never draw more than one page of lines.
struct PaginaDoTrecho {
  HunkDoDiff h;
  bool escuro = false;
  std::size_t pagina = 0;
  GtkWidget* codigo = nullptr;
  GtkWidget* paginacao = nullptr;
  GtkWidget* rotulo = nullptr;
  GtkWidget* anterior = nullptr;
  GtkWidget* seguinte = nullptr;
};

void desenharPagina(PaginaDoTrecho& p) {
  const std::size_t n = revisao::paginasDe(p.h.linhas.size());
  if (p.pagina >= n) p.pagina = n - 1;
  if (GtkWidget* velho = gtk_bin_get_child(GTK_BIN(p.codigo))) gtk_widget_destroy(velho);
  gtk_container_add(GTK_CONTAINER(p.codigo), linhasDaPagina(p.h, p.pagina, p.escuro));
  gtk_widget_show_all(p.codigo);
  gtk_widget_set_visible(p.paginacao, n > 1);
  gtk_widget_set_no_show_all(p.paginacao, n <= 1);
  gtk_label_set_text(GTK_LABEL(p.rotulo),
                     (std::string(t("Página")) + " " + std::to_string(p.pagina + 1) + "/" + std::to_string(n)).c_str());
  gtk_widget_set_sensitive(p.anterior, p.pagina > 0);
  gtk_widget_set_sensitive(p.seguinte, p.pagina + 1 < n);
}

void instalarFundosDoCodigo() {
  static bool instalado = false;
  if (instalado) return;
  const std::string css = std::string(".revisao-codigo-claro { background-color: ") + revisao::fundoDoCodigo(false) +
                          "; }\n.revisao-codigo-escuro { background-color: " + revisao::fundoDoCodigo(true) + "; }\n";
  instalado = gtk::instalarCss(css.c_str());
}

GtkWidget* cartaoDoTrecho(const Revisao& r, const ArquivoParaRevisao& rev, const HunkDoDiff& h) {
  const auto& ops = r->e.operacoes;
  const std::string caminho = rev.arquivo.caminho;
  const int id = h.id;
  const std::string sufixo = "-" + std::to_string(id);
  const bool ocupado = rev.conflito || r->ocupado;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(caixa, ("trecho" + sufixo).c_str());
  GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  // The expander holds only the title, so the buttons beside it keep their clicks.
  GtkWidget* abrir = gtk_expander_new(nullptr);
  gtk_widget_set_name(abrir, ("abrir-trecho" + sufixo).c_str());
  gtk_expander_set_label_widget(GTK_EXPANDER(abrir), rotulo(h.cabecalho(), "monospace"));
  gtk_expander_set_expanded(GTK_EXPANDER(abrir), TRUE);
  gtk_box_pack_start(GTK_BOX(cab), abrir, TRUE, TRUE, 0);
  const bool aceito = Checkpoints::trechoAceito(rev.arquivo, h);
  if (aceito) {
    GtkWidget* v = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(v, ("trecho-aceito" + sufixo).c_str());
    gtk_widget_set_tooltip_text(v, t("Trecho aceito"));
    gtk_box_pack_start(GTK_BOX(cab), v, FALSE, FALSE, 0);
  } else if (ops.aceitarHunk) {
    gtk_box_pack_start(GTK_BOX(cab),
                       botaoDeIcone("object-select-symbolic", t("Aceitar trecho"), "aceitar-trecho" + sufixo, !ocupado,
                                    [r, caminho, id] {
                                      disparar(r, [r, caminho, id] { return r->e.operacoes.aceitarHunk(caminho, id); });
                                    }),
                       FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(cab),
                     botaoDeIcone("edit-undo-symbolic", t("Rejeitar trecho"), "rejeitar-trecho" + sufixo, !ocupado,
                                  [r, caminho, id] {
                                    disparar(
                                        r, [r, caminho, id] { return r->e.operacoes.desfazerHunk(caminho, id); },
                                        std::string(t("Restaurar este trecho?")),
                                        t("O Zerezi aplicará o inverso somente deste hunk e conferirá o conteúdo antes de "
                                          "gravar."));
                                  }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), cab, FALSE, FALSE, 0);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(corpo, ("corpo-do-trecho" + sufixo).c_str());
  auto* p = new PaginaDoTrecho{.h = h, .escuro = escuro(r)};
  g_object_set_data_full(G_OBJECT(corpo), "pagina", p, [](gpointer d) { delete static_cast<PaginaDoTrecho*>(d); });
  GtkWidget* lado = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(lado), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(lado), TRUE);
  gtk_scrolled_window_set_max_content_width(GTK_SCROLLED_WINDOW(lado), 1600);
  instalarFundosDoCodigo();
  p->codigo = gtk_viewport_new(nullptr, nullptr);
  gtk_widget_set_name(p->codigo, ("codigo-do-trecho" + sufixo).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(p->codigo),
                              p->escuro ? "revisao-codigo-escuro" : "revisao-codigo-claro");
  gtk_widget_set_size_request(p->codigo, 780, -1);
  gtk_container_add(GTK_CONTAINER(lado), p->codigo);
  gtk_box_pack_start(GTK_BOX(corpo), lado, FALSE, FALSE, 0);
  p->paginacao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(p->paginacao, ("paginacao" + sufixo).c_str());
  p->rotulo = gtk_label_new(nullptr);
  gtk_widget_set_name(p->rotulo, ("pagina" + sufixo).c_str());
  auto mudar = [p](int passo) {
    return [p, passo] {
      p->pagina = static_cast<std::size_t>(static_cast<long>(p->pagina) + passo);
      desenharPagina(*p);
    };
  };
  p->anterior = botaoDeIcone("go-previous-symbolic", t("Página anterior"), "pagina-anterior" + sufixo, true, mudar(-1));
  p->seguinte = botaoDeIcone("go-next-symbolic", t("Próxima página"), "pagina-seguinte" + sufixo, true, mudar(1));
  gtk_box_pack_start(GTK_BOX(p->paginacao), p->rotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->paginacao), p->anterior, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->paginacao), p->seguinte, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), p->paginacao, FALSE, FALSE, 0);
  desenharPagina(*p);
  gtk_box_pack_start(GTK_BOX(caixa), corpo, FALSE, FALSE, 0);
  g_signal_connect(abrir, "notify::expanded", G_CALLBACK(+[](GObject* e, GParamSpec*, gpointer c) {
                     gtk_widget_set_visible(GTK_WIDGET(c), gtk_expander_get_expanded(GTK_EXPANDER(e)));
                   }),
                   corpo);
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_container_add(GTK_CONTAINER(moldura), caixa);
  return moldura;
}

void mostrarNoPainel(const Revisao& r, GtkWidget* conteudo) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(r->painel));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
  gtk_box_pack_start(GTK_BOX(r->painel), conteudo, TRUE, TRUE, 0);
  gtk_widget_show_all(r->painel);
}

// Opens the reviewed file, while its button is on screen: in the app's own
// preview, or through the open-with menu. A file that is gone does nothing.
base::Tarefa<void> testarArquivo(Revisao r, std::string caminho, GtkWidget* botao_, bool dentroDoApp) {
  if (!g_file_test(caminho.c_str(), G_FILE_TEST_IS_REGULAR)) co_return;
  g_object_ref(botao_);
  std::string falha;
  try {
    if (dentroDoApp) {
      gchar* uri = g_filename_to_uri(caminho.c_str(), nullptr, nullptr);
      const std::string endereco = uri ? uri : "";
      g_free(uri);
      const char* barra = std::strrchr(caminho.c_str(), '/');
      auto abrir = previa_page::testarUriNoZerezi(botao_, endereco, barra ? barra + 1 : caminho, caminho);
      co_await std::move(abrir);
    } else {
      // The open-with menu under the button; whatever is chosen gets the
      // page through the preview server, and its failures are its notices.
      auto abrir = previa_page::testarNoNavegador(botao_, caminho);
      co_await std::move(abrir);
    }
  } catch (const base::TarefaCancelada&) {
    g_object_unref(botao_);
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  const bool naTela = r->vivo && gtk_widget_get_mapped(botao_);
  if (!falha.empty() && naTela)
    avisarNoTopo(r->dialogo, AvisoNoTopo{.texto = std::string(t("Não consegui abrir o arquivo.")) + " " + falha});
  g_object_unref(botao_);
}

GtkWidget* botaoDeTeste(const Revisao& r, const std::string& caminho, bool dentroDoApp) {
  GtkWidget* testar = dentroDoApp ? botao(t("Testar no Zerezi"), "testar-no-zerezi", !r->ocupado, {})
                                  : botao(t("Testar no navegador"), "testar-no-navegador", !r->ocupado, {});
  struct Teste {
    Revisao r;
    std::string caminho;
    bool dentroDoApp;
  };
  g_signal_connect_data(testar, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                          const Teste& alvo = *static_cast<Teste*>(d);
                          base::disparar(testarArquivo(alvo.r, alvo.caminho, GTK_WIDGET(b), alvo.dentroDoApp),
                                         "testar o arquivo em revisão");
                        }),
                        new Teste{r, caminho, dentroDoApp}, [](gpointer d, GClosure*) { delete static_cast<Teste*>(d); },
                        G_CONNECT_DEFAULT);
  return testar;
}

GtkWidget* painelDoArquivo(const Revisao& r, const ArquivoParaRevisao& rev) {
  const auto& a = rev.arquivo;
  const std::string caminho = a.caminho;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "arquivo-em-revisao");
  GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* nome = rotulo(caminho, "monospace");
  gtk_label_set_selectable(GTK_LABEL(nome), TRUE);
  gtk_box_pack_start(GTK_BOX(cab), nome, TRUE, TRUE, 0);
  if (rev.diff) {
    gtk_box_pack_start(GTK_BOX(cab), rotulo("+" + std::to_string(rev.diff->adicionadas)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cab), rotulo("-" + std::to_string(rev.diff->removidas)), FALSE, FALSE, 0);
    if (rev.diff->movimentos > 0) {
      GtkWidget* m = rotulo(std::to_string(rev.diff->movimentos) + " " + t("movimentos"), "dim-label");
      gtk_widget_set_name(m, "movimentos-do-arquivo");
      gtk_box_pack_start(GTK_BOX(cab), m, FALSE, FALSE, 0);
    }
  }
  if (rev.conflito) gtk_box_pack_start(GTK_BOX(cab), rotulo(t("Mudou depois do turno"), "warning"), FALSE, FALSE, 0);
  if (!rev.binario && cartoes::ehArquivoVisivel(caminho)) {
    gtk_box_pack_start(GTK_BOX(cab), botaoDeTeste(r, caminho, true), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cab), botaoDeTeste(r, caminho, false), FALSE, FALSE, 0);
  }
  const bool permitidas = !rev.conflito && !a.restaurado && !r->ocupado;
  gtk_box_pack_start(GTK_BOX(cab), botao(t("Rejeitar arquivo"), "rejeitar-arquivo", permitidas, [r, caminho] {
                       disparar(
                           r, [r, caminho] { return r->e.operacoes.desfazerArquivo(caminho); },
                           std::string(t("Restaurar este arquivo?")),
                           t("Somente este arquivo voltará ao estado anterior ao turno. Os demais serão preservados."));
                     }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cab), botao(t("Aceitar arquivo"), "aceitar-arquivo", permitidas, [r, caminho] {
                       disparar(r, [r, caminho] { return r->e.operacoes.aceitarArquivo(caminho); });
                     }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), cab, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  if (rev.binario) {
    gtk_box_pack_start(GTK_BOX(corpo), negrito(t("Arquivo binário")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo),
                       rotulo(revisao::textoDeBytes(rev.bytesAntes) + " \u2192 " + revisao::textoDeBytes(rev.bytesDepois)),
                       FALSE, FALSE, 0);
    if (!rev.aviso.empty()) gtk_box_pack_start(GTK_BOX(corpo), rotulo(rev.aviso), FALSE, FALSE, 0);
  } else if (rev.diff && !rev.diff->hunks.empty()) {
    for (const auto& h : rev.diff->hunks) gtk_box_pack_start(GTK_BOX(corpo), cartaoDoTrecho(r, rev, h), FALSE, FALSE, 0);
  } else {
    const char* texto = a.restaurado || a.hashDepois != "-" ? (a.restaurado || a.existia ? "Não há diferença pendente." : "Novo arquivo")
                                                            : "Arquivo removido";
    gtk_box_pack_start(GTK_BOX(corpo), rotulo(t(texto)), FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(rolagem), corpo);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, TRUE, TRUE, 0);
  return caixa;
}

// Every action ends here: the selected file's review is read afresh.
base::Tarefa<void> carregar(Revisao r) {
  const int recarga = r->recargas;
  const std::string caminho = r->selecionado;
  GtkWidget* espera = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(espera));
  mostrarNoPainel(r, espera);
  std::optional<ArquivoParaRevisao> rev;
  std::string falha;
  try {
    rev = co_await r->e.operacoes.revisarArquivo(caminho);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!r->vivo || recarga != r->recargas || caminho != r->selecionado) co_return;
  mostrarNoPainel(r, rev ? painelDoArquivo(r, *rev) : rotulo(falha));
}

void recarregar(const Revisao& r) { base::disparar(carregar(r), "carregar a revisão do arquivo"); }

void selecionar(const Revisao& r, std::size_t i) {
  if (!r->vivo || r->ocupado || i >= r->e.arquivos.size() || r->e.arquivos[i].caminho == r->selecionado) return;
  r->selecionado = r->e.arquivos[i].caminho;
  recarregar(r);
}

const char* iconeDoEstado(const ArquivoDoCheckpoint& a) {
  if (!a.existia) return "document-new-symbolic";
  if (a.hashDepois == "-") return "edit-delete-symbolic";
  return "document-edit-symbolic";
}

// The review marker at a row's end; none while pending.
GtkWidget* marcaDaRevisao(const std::string& revisao_) {
  if (revisao_ == "pendente") return nullptr;
  const bool aceita = revisao_ == "aceita";
  GtkWidget* m = gtk_image_new_from_icon_name(aceita ? "object-select-symbolic" : "edit-undo-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(m, "marca-da-revisao");
  gtk_widget_set_tooltip_text(m, t(aceita ? "Revisão aceita" : revisao_ == "rejeitada" ? "Revisão recusada" : "Revisão parcial"));
  return m;
}

GtkWidget* umaLinha(const std::string& texto, const char* classe = nullptr) {
  GtkWidget* l = rotulo(texto, classe);
  gtk_label_set_line_wrap(GTK_LABEL(l), FALSE);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  return l;
}

GtkWidget* listaDeArquivos(const Revisao& r) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_size_request(coluna, 290, -1);
  GtkWidget* filtro = gtk_search_entry_new();
  gtk_widget_set_name(filtro, "filtrar-arquivos");
  gtk_entry_set_placeholder_text(GTK_ENTRY(filtro), t("Filtrar arquivos"));
  gtk_box_pack_start(GTK_BOX(coluna), filtro, FALSE, FALSE, 0);
  r->lista = gtk_list_box_new();
  gtk_widget_set_name(r->lista, "arquivos-da-revisao");
  for (std::size_t i = 0; i < r->e.arquivos.size(); ++i) {
    const auto& a = r->e.arquivos[i];
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(linha, ("arquivo-da-revisao-" + std::to_string(i)).c_str());
    GtkWidget* icone = gtk_image_new_from_icon_name(iconeDoEstado(a), GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(icone, "icone-do-arquivo");
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    GtkWidget* nomes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(nomes), umaLinha(revisao::baseDe(a.caminho)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(nomes), umaLinha(revisao::pastaDe(a.caminho), "dim-label"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), nomes, TRUE, TRUE, 0);
    if (GtkWidget* m = marcaDaRevisao(a.revisao)) gtk_box_pack_start(GTK_BOX(linha), m, FALSE, FALSE, 0);
    gtk_list_box_insert(GTK_LIST_BOX(r->lista), linha, -1);
  }
  gtk_list_box_set_filter_func(
      GTK_LIST_BOX(r->lista),
      [](GtkListBoxRow* linha, gpointer p) -> gboolean {
        const Revisao& r = *static_cast<Revisao*>(p);
        const auto i = static_cast<std::size_t>(gtk_list_box_row_get_index(linha));
        return i < r->e.arquivos.size() && revisao::passaNoFiltro(r->e.arquivos[i].caminho, r->filtro);
      },
      new Revisao(r), [](gpointer p) { delete static_cast<Revisao*>(p); });
  g_signal_connect_data(filtro, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer p) {
                          const Revisao& r = *static_cast<Revisao*>(p);
                          r->filtro = gtk_entry_get_text(GTK_ENTRY(e));
                          gtk_list_box_invalidate_filter(GTK_LIST_BOX(r->lista));
                        }),
                        new Revisao(r), [](gpointer p, GClosure*) { delete static_cast<Revisao*>(p); },
                        G_CONNECT_DEFAULT);
  // Filtering never changes the selection: a hidden file stays in the pane.
  g_signal_connect_data(r->lista, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* linha, gpointer p) {
                          selecionar(*static_cast<Revisao*>(p), static_cast<std::size_t>(gtk_list_box_row_get_index(linha)));
                        }),
                        new Revisao(r), [](gpointer p, GClosure*) { delete static_cast<Revisao*>(p); },
                        G_CONNECT_DEFAULT);
  g_signal_connect_data(r->lista, "row-selected", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* linha, gpointer p) {
                          if (linha)
                            selecionar(*static_cast<Revisao*>(p),
                                       static_cast<std::size_t>(gtk_list_box_row_get_index(linha)));
                        }),
                        new Revisao(r), [](gpointer p, GClosure*) { delete static_cast<Revisao*>(p); },
                        G_CONNECT_DEFAULT);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), r->lista);
  gtk_box_pack_start(GTK_BOX(coluna), rolagem, TRUE, TRUE, 0);
  return coluna;
}

// The narrow layout's choice of file: every file, no filter.
GtkWidget* escolhaDeArquivo(const Revisao& r) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(caixa), rotulo(t("Arquivo em revisão"), "dim-label"), FALSE, FALSE, 0);
  r->escolha = gtk_combo_box_text_new();
  gtk_widget_set_name(r->escolha, "arquivo-em-revisao-escolha");
  for (const auto& a : r->e.arquivos)
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(r->escolha), revisao::baseDe(a.caminho).c_str());
  gtk_combo_box_set_active(GTK_COMBO_BOX(r->escolha), 0);
  g_signal_connect_data(r->escolha, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                          const Revisao& r = *static_cast<Revisao*>(p);
                          const int i = gtk_combo_box_get_active(c);
                          if (i >= 0) selecionar(r, static_cast<std::size_t>(i));
                        }),
                        new Revisao(r), [](gpointer p, GClosure*) { delete static_cast<Revisao*>(p); },
                        G_CONNECT_DEFAULT);
  gtk_box_pack_start(GTK_BOX(caixa), r->escolha, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* abaDeArquivos(const Revisao& r, bool estreita) {
  r->painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(r->painel, "painel-da-revisao");
  if (estreita) {
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_pack_start(GTK_BOX(coluna), escolhaDeArquivo(r), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), r->painel, TRUE, TRUE, 0);
    return coluna;
  }
  GtkWidget* lados = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(lados), listaDeArquivos(r), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lados), gtk_separator_new(GTK_ORIENTATION_VERTICAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lados), r->painel, TRUE, TRUE, 0);
  return lados;
}

GtkWidget* abaDeAtividade(const Revisao& r) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  for (const auto& a : r->e.acoes) {
    GtkWidget* exp = gtk_expander_new((std::string(a.ok() ? "\u2713 " : "\u2715 ") + a.rotulo() + " \u00b7 " + a.ferramenta()).c_str());
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    if (!a.detalhe().empty()) gtk_box_pack_start(GTK_BOX(corpo), rotulo(a.detalhe(), "monospace"), FALSE, FALSE, 0);
    if (!a.saida().empty()) gtk_box_pack_start(GTK_BOX(corpo), rotulo(a.saida(), "monospace"), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(exp), corpo);
    gtk_box_pack_start(GTK_BOX(caixa), exp, FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(rolagem), caixa);
  return rolagem;
}

void secao(GtkWidget* caixa, const char* titulo, const std::vector<std::string>& itens) {
  if (itens.empty()) return;
  gtk_box_pack_start(GTK_BOX(caixa), negrito(t(titulo)), FALSE, FALSE, 0);
  for (const auto& i : itens) gtk_box_pack_start(GTK_BOX(caixa), rotulo("\u2022 " + i), FALSE, FALSE, 0);
}

base::Tarefa<void> mostrarEstadoDoGit(Revisao r, GtkWidget* lugar) {
  std::optional<std::string> texto;
  try {
    texto = co_await r->e.operacoes.contextoGit();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // A failing git state only hides its block.
  }
  if (!r->vivo || !texto || texto->find_first_not_of(" \t\r\n") == std::string::npos) co_return;
  gtk_box_pack_start(GTK_BOX(lugar), negrito(t("Estado do Git")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lugar), rotulo(*texto, "monospace"), FALSE, FALSE, 0);
  gtk_widget_show_all(lugar);
}

GtkWidget* abaDeResumo(const Revisao& r) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "resumo-da-revisao");
  int aceitos = 0, restaurados = 0, comandos = 0;
  for (const auto& a : r->e.arquivos) {
    aceitos += a.revisao == "aceita";
    restaurados += a.restaurado;
  }
  std::vector<std::string> executados;
  for (const auto& a : r->e.acoes)
    if (a.ferramenta() == "rodar_comando") {
      ++comandos;
      executados.push_back(std::string(a.ok() ? "\u2713" : "\u2715") + " " + a.detalhe());
    }
  GtkWidget* metricas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  const std::pair<const char*, int> valores[] = {{"Arquivos alterados", static_cast<int>(r->e.arquivos.size())},
                                                 {"Aceitos", aceitos},
                                                 {"Restaurados", restaurados},
                                                 {"Comandos", comandos}};
  for (const auto& [nome, valor] : valores) {
    GtkWidget* m = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(m), negrito(std::to_string(valor)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m), rotulo(t(nome)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(metricas), m, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), metricas, FALSE, FALSE, 0);
  secao(caixa, "Critérios de aceite", r->e.criterios);
  secao(caixa, "Evidências", r->e.evidencias);
  secao(caixa, "Pendências", r->e.pendencias);
  secao(caixa, "Comandos executados", executados);
  if (r->e.operacoes.contextoGit) {
    GtkWidget* git = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(caixa), git, FALSE, FALSE, 0);
    base::disparar(mostrarEstadoDoGit(r, git), "ler o estado do git da revisão");
  }
  if (r->e.operacoes.pastaGit) {
    gtk_box_pack_start(GTK_BOX(caixa),
                       painelGitGuiado(r->e.operacoes.pastaGit,
                                       revisao::evidenciasMarkdown(r->e.acoes, r->e.arquivos, r->e.etapa,
                                                                   r->e.evidencias, r->e.pendencias)),
                       FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(rolagem), caixa);
  return rolagem;
}

} // namespace

GtkWidget* abrirRevisaoDeCodigo(EntradasDaRevisaoDeCodigo entradas) {
  if (entradas.arquivos.empty()) return nullptr;
  auto r = std::make_shared<EstadoDaRevisao>();
  r->e = std::move(entradas);
  r->selecionado = r->e.arquivos.front().caminho;
  GtkWidget* d = gtk_dialog_new();
  r->dialogo = d;
  gtk_widget_set_name(d, "revisao-de-codigo");
  gtk_window_set_title(GTK_WINDOW(d), t("Revisão das alterações"));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  bool estreita = false;
  if (r->e.janela) {
    gtk_window_set_transient_for(GTK_WINDOW(d), r->e.janela);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
    int w = 0, h = 0, x = 0, y = 0;
    gtk_window_get_size(r->e.janela, &w, &h);
    gtk_window_get_position(r->e.janela, &x, &y);
    const auto largura = revisao::larguraPara(w);
    estreita = largura.estreita;
    gtk_window_set_default_size(GTK_WINDOW(d), largura.largura, h);
    // Full height against the window's right edge.
    gtk_window_move(GTK_WINDOW(d), x + w - largura.largura, y);
  } else {
    gtk_window_set_default_size(GTK_WINDOW(d), 960, 720);
  }
  // Only the close button closes it: escape and the window manager's close ask
  // through a delete event that is refused here.
  g_signal_connect(d, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) { return TRUE; }), nullptr);
  g_object_set_data_full(G_OBJECT(d), "revisao", new Revisao(r), [](gpointer p) {
    auto* r = static_cast<Revisao*>(p);
    (*r)->vivo = false;
    delete r;
  });

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_set_spacing(GTK_BOX(area), 6);
  GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cab), gtk_image_new_from_icon_name("document-edit-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                     FALSE, FALSE, 0);
  GtkWidget* titulos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(titulos), negrito(t("Revisão das alterações")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(titulos),
                     rotulo("Zuv \u00b7 " + std::to_string(r->e.arquivos.size()) + " " +
                                t("arquivos protegidos pelo checkpoint"),
                            "dim-label"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cab), titulos, TRUE, TRUE, 0);
  const auto& ops = r->e.operacoes;
  if (ops.aceitarTudo) {
    GtkWidget* b = botao(t("Aceitar tudo"), "aceitar-tudo", true, [r] {
      disparar(r, [r] { return r->e.operacoes.aceitarTudo(); });
    });
    r->botoesGerais.push_back(b);
    gtk_box_pack_start(GTK_BOX(cab), b, FALSE, FALSE, 0);
  }
  if (ops.desfazerTurno) {
    GtkWidget* b = botao(t("Recusar tudo"), "recusar-tudo", true, [r] {
      disparar(
          r, [r] { return r->e.operacoes.desfazerTurno(); }, std::string(t("Recusar todas as alterações?")),
          t("Os arquivos deste conjunto voltarão ao estado anterior à resposta. Edições posteriores bloqueiam a "
            "restauração."));
    });
    r->botoesGerais.push_back(b);
    gtk_box_pack_start(GTK_BOX(cab), b, FALSE, FALSE, 0);
  }
  if (!r->botoesGerais.empty()) {
    r->espera = gtk_spinner_new();
    gtk_widget_set_name(r->espera, "revisao-ocupada");
    gtk_widget_set_no_show_all(r->espera, TRUE);
    gtk_box_pack_start(GTK_BOX(cab), r->espera, FALSE, FALSE, 0);
  }
  r->fechar = botaoDeIcone("window-close-symbolic", t("Fechar"), "fechar-revisao", true, [d] { gtk_widget_destroy(d); });
  gtk_box_pack_start(GTK_BOX(cab), r->fechar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), cab, FALSE, FALSE, 0);

  GtkWidget* abas = gtk_notebook_new();
  gtk_widget_set_name(abas, "abas-da-revisao");
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(abas), estreita);
  gtk_notebook_append_page(GTK_NOTEBOOK(abas), abaDeArquivos(r, estreita),
                           gtk_label_new((std::string(t("Arquivos")) + " " + std::to_string(r->e.arquivos.size())).c_str()));
  gtk_notebook_append_page(GTK_NOTEBOOK(abas), abaDeAtividade(r), gtk_label_new(t("Atividade")));
  gtk_notebook_append_page(GTK_NOTEBOOK(abas), abaDeResumo(r), gtk_label_new(t("Resumo final")));
  gtk_box_pack_start(GTK_BOX(area), abas, TRUE, TRUE, 0);
  gtk_widget_show_all(d);
  if (r->lista)
    gtk_list_box_select_row(GTK_LIST_BOX(r->lista), gtk_list_box_get_row_at_index(GTK_LIST_BOX(r->lista), 0));
  recarregar(r);
  return d;
}

namespace {
// Completes once the dialog is destroyed.
class FimDoDialogo {
public:
  explicit FimDoDialogo(GtkWidget* d) : d_(d) {}
  bool await_ready() const noexcept { return d_ == nullptr; }
  void await_suspend(std::coroutine_handle<> h) {
    auto* guardado = new std::coroutine_handle<>(h);
    g_signal_connect_data(d_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                            static_cast<std::coroutine_handle<>*>(p)->resume();
                          }),
                          guardado, [](gpointer p, GClosure*) { delete static_cast<std::coroutine_handle<>*>(p); },
                          G_CONNECT_DEFAULT);
  }
  void await_resume() const noexcept {}

private:
  GtkWidget* d_;
};
} // namespace

base::Tarefa<void> mostrarRevisaoDeCodigo(EntradasDaRevisaoDeCodigo entradas) {
  co_await FimDoDialogo(abrirRevisaoDeCodigo(std::move(entradas)));
}

} // namespace zerezi
