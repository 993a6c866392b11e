#include "ui/revisao_de_codigo/revisao_de_codigo.hpp"

#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>

#include <gtk/gtk.h>

#include "core/checkpoints/checkpoints.hpp"
#include "textos/idioma.hpp"
#include "ui/moldura/avisos/aviso_no_topo.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kLinhasPorTrecho = 120;

struct EstadoDaRevisao {
  EntradasDaRevisaoDeCodigo e;
  GtkWidget* dialogo = nullptr;
  GtkWidget* lista = nullptr;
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

std::string base_(const std::string& caminho) {
  const auto p = caminho.find_last_of("/\\");
  std::string b = p == std::string::npos ? caminho : caminho.substr(p + 1);
  return b.empty() ? caminho : b;
}

std::string pasta_(const std::string& caminho) {
  const std::string b = base_(caminho);
  return b.size() < caminho.size() ? caminho.substr(0, caminho.size() - b.size()) : caminho;
}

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
  g_signal_connect_data(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) { (*static_cast<std::function<void()>*>(p))(); }),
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

// The hunk's first page of lines, coloured, monospace.
GtkWidget* linhasDoTrecho(const HunkDoDiff& h) {
  std::string mk;
  const std::size_t n = std::min(h.linhas.size(), kLinhasPorTrecho);
  for (std::size_t i = 0; i < n; ++i) {
    const LinhaDoDiff& l = h.linhas[i];
    auto numero = [](const std::optional<int>& v) {
      std::string s = v ? std::to_string(*v) : std::string();
      return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
    };
    const char* marca = " ";
    const char* cor = nullptr;
    const char* fundo = nullptr;
    switch (l.tipo) {
    case TipoLinhaDoDiff::contexto: break;
    case TipoLinhaDoDiff::adicionada: marca = "+", cor = "#1E7B45", fundo = "#1E7B451F"; break;
    case TipoLinhaDoDiff::removida: marca = "-", cor = "#B3261E", fundo = "#B3261E1F"; break;
    case TipoLinhaDoDiff::movidaDe: marca = "\u2194-", cor = "#315A9B", fundo = "#315A9B1A"; break;
    case TipoLinhaDoDiff::movidaPara: marca = "\u2194+", cor = "#315A9B", fundo = "#315A9B1A"; break;
    }
    const std::string texto = numero(l.numeroAntes) + " " + numero(l.numeroDepois) + " " + marca + " " + l.texto;
    char* seguro = g_markup_escape_text(texto.c_str(), -1);
    if (cor)
      mk += std::string("<span foreground=\"") + cor + "\" background=\"" + fundo + "\">" + seguro + "</span>";
    else
      mk += seguro;
    g_free(seguro);
    if (i + 1 < n) mk += "\n";
  }
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(l), mk.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "monospace");
  gtk_widget_set_name(l, "linhas-do-trecho");
  return l;
}

GtkWidget* cartaoDoTrecho(const Revisao& r, const ArquivoParaRevisao& rev, const HunkDoDiff& h) {
  const auto& ops = r->e.operacoes;
  const std::string caminho = rev.arquivo.caminho;
  const int id = h.id;
  const bool ocupado = rev.conflito || r->ocupado;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(caixa, ("trecho-" + std::to_string(id)).c_str());
  GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  GtkWidget* titulo = rotulo(h.cabecalho(), "monospace");
  gtk_box_pack_start(GTK_BOX(cab), titulo, TRUE, TRUE, 0);
  const bool aceito = Checkpoints::trechoAceito(rev.arquivo, h);
  if (aceito) {
    GtkWidget* v = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_tooltip_text(v, t("Trecho aceito"));
    gtk_box_pack_start(GTK_BOX(cab), v, FALSE, FALSE, 0);
  } else if (ops.aceitarHunk) {
    gtk_box_pack_start(GTK_BOX(cab),
                       botaoDeIcone("object-select-symbolic", t("Aceitar trecho"), "aceitar-trecho-" + std::to_string(id),
                                    !ocupado,
                                    [r, caminho, id] {
                                      disparar(r, [r, caminho, id] { return r->e.operacoes.aceitarHunk(caminho, id); });
                                    }),
                       FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(cab),
                     botaoDeIcone("edit-undo-symbolic", t("Rejeitar trecho"), "rejeitar-trecho-" + std::to_string(id),
                                  !ocupado,
                                  [r, caminho, id] {
                                    disparar(
                                        r, [r, caminho, id] { return r->e.operacoes.desfazerHunk(caminho, id); },
                                        std::string(t("Restaurar este trecho?")),
                                        t("O Zerezi aplicará o inverso somente deste hunk e conferirá o conteúdo antes de "
                                          "gravar."));
                                  }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), cab, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linhasDoTrecho(h), FALSE, FALSE, 0);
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
  }
  if (rev.conflito) gtk_box_pack_start(GTK_BOX(cab), rotulo(t("Mudou depois do turno"), "warning"), FALSE, FALSE, 0);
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
                       rotulo(std::to_string(rev.bytesAntes) + " B \u2192 " + std::to_string(rev.bytesDepois) + " B"),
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

GtkWidget* abaDeArquivos(const Revisao& r) {
  GtkWidget* lados = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  r->lista = gtk_list_box_new();
  gtk_widget_set_name(r->lista, "arquivos-da-revisao");
  for (const auto& a : r->e.arquivos) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(linha), rotulo(base_(a.caminho)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), rotulo(pasta_(a.caminho), "dim-label"), FALSE, FALSE, 0);
    const char* dicaDaRevisao = a.revisao == "pendente" ? nullptr : a.revisao == "aceita" ? "Revisão aceita"
                                                     : a.revisao == "rejeitada" ? "Revisão recusada"
                                                                                : "Revisão parcial";
    if (dicaDaRevisao) gtk_widget_set_tooltip_text(linha, t(dicaDaRevisao));
    gtk_list_box_insert(GTK_LIST_BOX(r->lista), linha, -1);
  }
  g_signal_connect_data(r->lista, "row-selected", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* linha, gpointer p) {
                          const Revisao& r = *static_cast<Revisao*>(p);
                          if (!linha || !r->vivo) return;
                          const auto i = static_cast<std::size_t>(gtk_list_box_row_get_index(linha));
                          if (i >= r->e.arquivos.size() || r->e.arquivos[i].caminho == r->selecionado) return;
                          r->selecionado = r->e.arquivos[i].caminho;
                          recarregar(r);
                        }),
                        new Revisao(r), [](gpointer p, GClosure*) { delete static_cast<Revisao*>(p); },
                        G_CONNECT_DEFAULT);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(rolagem, 290, -1);
  gtk_container_add(GTK_CONTAINER(rolagem), r->lista);
  gtk_paned_pack1(GTK_PANED(lados), rolagem, FALSE, FALSE);
  r->painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_paned_pack2(GTK_PANED(lados), r->painel, TRUE, FALSE);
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
  if (r->e.janela) {
    gtk_window_set_transient_for(GTK_WINDOW(d), r->e.janela);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
    int w = 0, h = 0;
    gtk_window_get_size(r->e.janela, &w, &h);
    gtk_window_set_default_size(GTK_WINDOW(d), w < 720 ? w : std::clamp(w * 9 / 10, 720, 1320), h);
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
  r->fechar = botaoDeIcone("window-close-symbolic", t("Fechar"), "fechar-revisao", true, [d] { gtk_widget_destroy(d); });
  gtk_box_pack_start(GTK_BOX(cab), r->fechar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), cab, FALSE, FALSE, 0);

  GtkWidget* abas = gtk_notebook_new();
  gtk_notebook_append_page(GTK_NOTEBOOK(abas), abaDeArquivos(r),
                           gtk_label_new((std::string(t("Arquivos")) + " " + std::to_string(r->e.arquivos.size())).c_str()));
  gtk_notebook_append_page(GTK_NOTEBOOK(abas), abaDeAtividade(r), gtk_label_new(t("Atividade")));
  gtk_notebook_append_page(GTK_NOTEBOOK(abas), abaDeResumo(r), gtk_label_new(t("Resumo final")));
  gtk_box_pack_start(GTK_BOX(area), abas, TRUE, TRUE, 0);
  gtk_widget_show_all(d);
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
