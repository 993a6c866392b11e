#include "equipe/telas/perfil_da_conversa.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/janela/abertura_de_urls.hpp"
#include "base/fluxo.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/pessoas_da_conversa.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace perfil_da_conversa_detalhe {

using equipe_page_privado::nomear;
using equipe_page_privado::textoDe;
using nlohmann::json;

constexpr int kMiniatura = 96;

GtkWidget*& painelAberto() {
  static GtkWidget* p = nullptr;
  return p;
}

// What the panel shows and answers; lives as long as the awaiting task.
struct Folha {
  json sala;
  MidiasDaConversa midias;
  RecarregarSala recarregar;
  std::optional<std::string> resultado;
  GtkWidget* janela = nullptr;
  GtkWidget* cabeca = nullptr; // name and people, drawn again after a reload
};

GtkWidget* titulo(const std::string& texto, const char* nome) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  equipe_page_privado::nomear(l, nome, texto);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "heading");
  return l;
}

void avisarFalhaAoAbrir(GtkWidget* origem, std::exception_ptr erro) {
  std::string texto = t("Não foi possível abrir.");
  try {
    std::rethrow_exception(erro);
  } catch (const std::invalid_argument& e) {
    // The opener's refusal says why (a program, a script, an address it will not open).
    texto = e.what();
  } catch (...) {
  }
  avisarEquipe(origem, texto);
}

// Opens through the refusing opener; a refusal or failure is told where the person clicked.
base::Tarefa<void> abrirPelo(GtkWidget* origem, base::Tarefa<void> abertura) {
  gtk::WidgetVivo vivo(origem);
  try {
    co_await std::move(abertura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (vivo.naTela()) avisarFalhaAoAbrir(origem, std::current_exception());
  }
}

base::Tarefa<void> abrirArquivo(GtkWidget* origem, std::string caminho) {
  return abrirPelo(origem, AberturaDeUrls::instance().abrirArquivo(std::move(caminho)));
}

base::Tarefa<void> abrirLink(GtkWidget* origem, std::string url) {
  return abrirPelo(origem, AberturaDeUrls::instance().abrir(std::move(url)));
}

GtkWidget* miniatura(const json& anexo, std::size_t i) {
  const std::string caminho = textoDe(anexo, "caminho");
  std::string nome = textoDe(anexo, "nome");
  if (nome.empty()) nome = t("Imagem");
  GtkWidget* b = gtk_button_new();
  nomear(b, "perfil-imagem-" + std::to_string(i), nome);
  gtk_widget_set_tooltip_text(b, nome.c_str());
  GtkWidget* imagem = nullptr;
  if (!caminho.empty()) {
    if (GdkPixbuf* pb = gdk_pixbuf_new_from_file_at_scale(caminho.c_str(), kMiniatura, kMiniatura, TRUE, nullptr)) {
      imagem = gtk_image_new_from_pixbuf(pb);
      g_object_unref(pb);
    }
  }
  if (!imagem) {
    imagem = gtk_image_new_from_icon_name("image-x-generic-symbolic", GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_size_request(imagem, kMiniatura, kMiniatura);
  }
  gtk_container_add(GTK_CONTAINER(b), imagem);
  gtk_widget_set_halign(b, GTK_ALIGN_START);
  gtk_widget_set_sensitive(b, !caminho.empty());
  gtk::aoClicar(b, [b, caminho] { base::disparar(abrirArquivo(b, caminho), "abrir imagem da conversa"); });
  return b;
}

GtkWidget* linhaDoArquivo(const json& anexo, std::size_t i) {
  const std::string caminho = textoDe(anexo, "caminho");
  std::string nome = textoDe(anexo, "nome");
  if (nome.empty()) nome = t("Arquivo");
  const std::string tipo = textoDe(anexo, "tipo");
  GtkWidget* b = gtk_button_new();
  nomear(b, "perfil-arquivo-" + std::to_string(i), nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("text-x-generic-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(nome.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_MIDDLE);
  gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
  GtkWidget* mime = gtk_label_new(tipo.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(mime), "dim-label");
  gtk_box_pack_end(GTK_BOX(linha), mime, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  gtk_widget_set_sensitive(b, !caminho.empty());
  gtk::aoClicar(b, [b, caminho] { base::disparar(abrirArquivo(b, caminho), "abrir arquivo da conversa"); });
  return b;
}

GtkWidget* linhaDoLink(const std::string& url, std::size_t i) {
  GtkWidget* b = gtk_button_new_with_label(url.c_str());
  nomear(b, "perfil-link-" + std::to_string(i), url);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  if (GtkWidget* l = gtk_bin_get_child(GTK_BIN(b)); GTK_IS_LABEL(l)) {
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  }
  gtk::aoClicar(b, [b, url] { base::disparar(abrirLink(b, url), "abrir link da conversa"); });
  return b;
}

void desenharCabeca(const std::shared_ptr<Folha>& f);

// Once the people screen closes the room is read again, so the panel shows who is in it now.
base::Tarefa<void> recarregarDepois(std::weak_ptr<Folha> fraca) {
  auto f = fraca.lock();
  if (!f || !f->recarregar) co_return;
  auto leitura = f->recarregar();
  f.reset();
  auto sala = co_await std::move(leitura);
  f = fraca.lock();
  if (!f || !f->janela || !sala || !sala->is_object()) co_return;
  f->sala = std::move(*sala);
  desenharCabeca(f);
}

void desenharCabeca(const std::shared_ptr<Folha>& f) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(f->cabeca));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  std::string nome = textoDe(f->sala, "nome");
  if (nome.empty()) nome = textoDe(f->sala, "titulo");
  if (nome.empty()) nome = t("Conversa");
  GtkWidget* rotulo = gtk_label_new(nome.c_str());
  nomear(rotulo, "perfil-nome", nome);
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "title-2");
  {
    PangoAttrList* a = pango_attr_list_new();
    pango_attr_list_insert(a, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_attr_list_insert(a, pango_attr_scale_new(1.3));
    gtk_label_set_attributes(GTK_LABEL(rotulo), a);
    pango_attr_list_unref(a);
  }
  gtk_box_pack_start(GTK_BOX(f->cabeca), rotulo, FALSE, FALSE, 0);
  if (const std::string equipe = textoDe(f->sala, "equipe_nome"); !equipe.empty()) {
    GtkWidget* e = gtk_label_new(equipe.c_str());
    gtk_widget_set_name(e, "perfil-equipe");
    gtk_label_set_xalign(GTK_LABEL(e), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(e), "dim-label");
    gtk_box_pack_start(GTK_BOX(f->cabeca), e, FALSE, FALSE, 0);
  }
  GtkWidget* pessoas = gtk_flow_box_new();
  gtk_widget_set_name(pessoas, "perfil-pessoas");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(pessoas), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(pessoas), 8);
  if (auto it = f->sala.find("pessoas"); it != f->sala.end() && it->is_array()) {
    for (const auto& p : *it) {
      if (!p.is_object()) continue;
      const std::string quem = textoDe(p, "nome");
      GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      nomear(caixa, "perfil-pessoa-" + idDaPessoaDaSala(p), quem);
      gtk_box_pack_start(GTK_BOX(caixa), FotoDaPessoaDaSala(p, 36), FALSE, FALSE, 0);
      GtkWidget* l = gtk_label_new(quem.c_str());
      gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
      gtk_label_set_max_width_chars(GTK_LABEL(l), 12);
      gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
      gtk_container_add(GTK_CONTAINER(pessoas), caixa);
    }
  }
  gtk_box_pack_start(GTK_BOX(f->cabeca), pessoas, FALSE, FALSE, 0);
  const std::string salaId = textoDe(f->sala, "id");
  if (!salaId.empty()) {
    GtkWidget* gerenciar = gtk_button_new_with_label(t("Pessoas"));
    nomear(gerenciar, "perfil-gerenciar-pessoas", t("Pessoas"));
    gtk_widget_set_halign(gerenciar, GTK_ALIGN_START);
    std::weak_ptr<Folha> fraca = f;
    gtk::aoClicar(gerenciar, [fraca, salaId] {
      auto f = fraca.lock();
      if (!f || !f->janela) return;
      PessoasDaConversa* p = PessoasDaConversa::abrir(f->janela, salaId, f->sala);
      if (!p) return;
      g_signal_connect_data(p->janela(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                              base::disparar(recarregarDepois(*static_cast<std::weak_ptr<Folha>*>(d)),
                                             "recarregar a conversa");
                            }),
                            new std::weak_ptr<Folha>(fraca),
                            +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Folha>*>(d); },
                            GConnectFlags(0));
    });
    gtk_box_pack_start(GTK_BOX(f->cabeca), gerenciar, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(f->cabeca);
}

// Leaving is taking oneself out of the room's people.
base::Tarefa<void> sair(std::shared_ptr<Folha> f, GtkWidget* botao) {
  const std::string salaId = textoDe(f->sala, "id");
  const std::string eu = EquipeEstado::instance().contaAtual();
  if (salaId.empty() || eu.empty()) co_return;
  const auto conta = EquipeApi::guarda().capturar();
  gtk_widget_set_sensitive(botao, FALSE);
  try {
    auto pedido = EquipeApi::pedir("POST", caminhoCodificado({"sala", salaId, "pessoas"}),
                                   json{{"tirar", json::array({eu})}});
    const json resposta = co_await std::move(pedido);
    if (!EquipeApi::guarda().atual(conta)) co_return;
    CaixaDaEquipe::instance().reiniciar();
    if (!f->janela) co_return;
    if (resposta.is_object() && resposta.value("saiu", false) == true) {
      f->resultado = "saiu";
      gtk_widget_destroy(f->janela);
      co_return;
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (f->janela) avisarEquipe(botao, textoDoErroDaEquipe(std::current_exception()));
  }
  if (f->janela) gtk_widget_set_sensitive(botao, TRUE);
}

template <typename Item, typename Fazer>
void secao(GtkWidget* coluna, const std::string& nome, const char* chave, const std::vector<Item>& itens,
           bool grade, Fazer fazer) {
  if (itens.empty()) return;
  gtk_box_pack_start(GTK_BOX(coluna), titulo(nome + " · " + std::to_string(itens.size()), chave), FALSE, FALSE, 4);
  GtkWidget* caixa = grade ? gtk_flow_box_new() : gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  if (grade) {
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(caixa), GTK_SELECTION_NONE);
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(caixa), 5);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(caixa), 6);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(caixa), 6);
  }
  for (std::size_t i = 0; i < itens.size(); ++i) gtk_container_add(GTK_CONTAINER(caixa), fazer(itens[i], i));
  gtk_box_pack_start(GTK_BOX(coluna), caixa, FALSE, FALSE, 0);
}

GtkWidget* conteudo(const std::shared_ptr<Folha>& f, std::function<void()> fechar) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(coluna, "perfil-da-conversa-conteudo");
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 18);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  f->cabeca = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(topo), f->cabeca, TRUE, TRUE, 0);
  GtkWidget* fecharBotao = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  nomear(fecharBotao, "perfil-fechar", t("Fechar"));
  gtk_widget_set_tooltip_text(fecharBotao, t("Fechar"));
  gtk_button_set_relief(GTK_BUTTON(fecharBotao), GTK_RELIEF_NONE);
  gtk_widget_set_valign(fecharBotao, GTK_ALIGN_START);
  gtk::aoClicar(fecharBotao, fechar);
  gtk_box_pack_end(GTK_BOX(topo), fecharBotao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);
  desenharCabeca(f);
  gtk_box_pack_start(GTK_BOX(coluna), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  if (f->midias.total() == 0) {
    GtkWidget* vazio = gtk_label_new(t("Nenhuma imagem, arquivo ou link nesta conversa ainda."));
    gtk_widget_set_name(vazio, "perfil-sem-midias");
    gtk_style_context_add_class(gtk_widget_get_style_context(vazio), "dim-label");
    gtk_box_pack_start(GTK_BOX(coluna), vazio, FALSE, FALSE, 12);
  }
  secao(coluna, t("Imagens"), "perfil-secao-imagens", f->midias.imagens, true,
        [](const json& a, std::size_t i) { return miniatura(a, i); });
  secao(coluna, t("Arquivos"), "perfil-secao-arquivos", f->midias.arquivos, false,
        [](const json& a, std::size_t i) { return linhaDoArquivo(a, i); });
  secao(coluna, t("Links"), "perfil-secao-links", f->midias.links, false,
        [](const std::string& l, std::size_t i) { return linhaDoLink(l, i); });

  if (!textoDe(f->sala, "id").empty() && !EquipeEstado::instance().contaAtual().empty()) {
    GtkWidget* sairBotao = gtk_button_new_with_label(t("Sair da conversa"));
    nomear(sairBotao, "perfil-sair", t("Sair da conversa"));
    gtk_style_context_add_class(gtk_widget_get_style_context(sairBotao), "destructive-action");
    gtk_widget_set_halign(sairBotao, GTK_ALIGN_START);
    gtk_widget_set_margin_top(sairBotao, 8);
    std::weak_ptr<Folha> fraca = f;
    gtk::aoClicar(sairBotao, [fraca, sairBotao] {
      if (auto f = fraca.lock()) base::disparar(sair(f, sairBotao), "sair da conversa");
    });
    gtk_box_pack_start(GTK_BOX(coluna), sairBotao, FALSE, FALSE, 0);
  }
  return coluna;
}

// A click on the window behind (it becomes active again) closes the panel.
void fecharAoVoltarParaAJanela(GtkWidget* painel) {
  GtkWindow* pai = gtk_window_get_transient_for(GTK_WINDOW(painel));
  if (!pai) return;
  gtk_window_set_modal(GTK_WINDOW(painel), FALSE);
  g_signal_connect_object(pai, "notify::is-active", G_CALLBACK(+[](GtkWindow* pai, GParamSpec*, gpointer d) {
                            if (gtk_window_is_active(pai)) gtk_widget_destroy(GTK_WIDGET(d));
                          }),
                          painel, GConnectFlags(0));
}

} // namespace perfil_da_conversa_detalhe

namespace pfd = perfil_da_conversa_detalhe;

GtkWidget* perfilDaConversaAberto() { return pfd::painelAberto(); }

base::Tarefa<std::optional<std::string>> mostrarPerfilDaConversa(GtkWidget* contexto, MidiasDaConversa midias,
                                                                 RecarregarSala recarregar, nlohmann::json sala) {
  (void)contexto;
  auto folha = std::make_shared<pfd::Folha>();
  folha->sala = sala.is_object() ? std::move(sala) : nlohmann::json::object();
  folha->midias = std::move(midias);
  folha->recarregar = std::move(recarregar);
  largura::EsperaDoFechamento espera;
  auto aviso = espera.aviso();
  GtkWidget* janela = largura::mostrarPainel(
      [folha](std::function<void()> fechar) {
        // The panel's notices show over it when the window has no strip of its own.
        GtkWidget* sobre = gtk_overlay_new();
        GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        gtk_container_add(GTK_CONTAINER(rolagem), pfd::conteudo(folha, std::move(fechar)));
        gtk_container_add(GTK_CONTAINER(sobre), rolagem);
        return sobre;
      },
      {.dispensavel = true, .rolarConteudo = false, .nome = "perfil-da-conversa"},
      [aviso, folha] {
        folha->janela = nullptr;
        pfd::painelAberto() = nullptr;
        aviso();
      });
  folha->janela = janela;
  pfd::painelAberto() = janela;
  atk_object_set_name(gtk_widget_get_accessible(janela), t("Perfil da conversa"));
  pfd::fecharAoVoltarParaAJanela(janela);
  co_await espera;
  co_return folha->resultado;
}

} // namespace zerezi
