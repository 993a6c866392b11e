#include "mensagens/canais/modelos_whatsapp_page.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "mensagens/canais/modelo_whatsapp_novo.hpp"
#include "mensagens/canais/rotulos_dos_modelos.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/modelos_de_mensagem.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace modelos_whatsapp_page {

constexpr IdiomaDoModelo kIdiomas[] = {
    {"pt_BR", "Português (Brasil)"}, {"en_US", "English (US)"}, {"es", "Español"}, {"ja", "日本語"}};

std::span<const IdiomaDoModelo> idiomasDosModelos() { return kIdiomas; }

std::string nomeDoIdiomaDoModelo(std::string_view codigo) {
  for (const auto& i : kIdiomas)
    if (codigo == i.codigo) return i.nome;
  return std::string(codigo);
}

std::string rotuloDaCategoria(std::string_view categoria) {
  if (categoria == "MARKETING") return t("Marketing");
  if (categoria == "AUTHENTICATION") return t("Autenticação");
  return t("Utilidade");
}

} // namespace modelos_whatsapp_page

namespace modelos_whatsapp_page_detalhe {

using namespace modelos_whatsapp_page;

// The floating button stays clear of the last card.
constexpr int kMargemDoBotao = 96;
// After a creation, Meta has usually assigned a review state by then.
constexpr guint kReleituraAposCriarMs = 4000;

struct Pagina {
  explicit Pagina(ContaMensageiro c) : conta(std::move(c)), sessao(MensagensApi::capturarSessao()) {}

  ContaMensageiro conta;
  SessaoDeMensagens sessao;
  std::optional<std::vector<ModeloDeMensagem>> modelos; // none until the first load ends
  std::optional<std::string> erro;
  std::uint64_t leitura = 0; // only the latest load's answer is taken
  guint releitura = 0;
  std::uint64_t ouvinte = 0;

  GtkWidget* raiz = nullptr; // null once the page is gone
  GtkWidget* carregando = nullptr;
  GtkWidget* rolagem = nullptr;
  GtkWidget* coluna = nullptr;
  GtkWidget* encerrada = nullptr;
  GtkWidget* novo = nullptr;

  bool aberta() const { return raiz && sessao.atual(); }
};
using Dono = std::shared_ptr<Pagina>;

void carregar(const Dono& p);
void apagar(const Dono& p, const ModeloDeMensagem& modelo);
void novo(const Dono& p);

using rotulos_dos_modelos::fraco;
using rotulos_dos_modelos::rotulo;

GtkWidget* CartaoDoModelo(const ModeloDeMensagem& m, std::function<void()> apagar) {
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(cartao, ("modelo-" + m.nome() + "-" + m.idioma()).c_str());
  estilizar(cartao, "box { border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 12px; padding: 14px; }");

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* nome = rotulo(m.nome(), "label { font-family: monospace; font-weight: 600; }");
  gtk_widget_set_name(nome, "modelo-nome-do-cartao");
  gtk_label_set_selectable(GTK_LABEL(nome), TRUE);
  gtk_box_pack_start(GTK_BOX(topo), nome, FALSE, FALSE, 0);
  GtkWidget* selo = SeloDoEstadoDoModelo(m.estado());
  gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(topo), selo, FALSE, FALSE, 0);
  if (apagar) {
    const std::string chave = "modelo-apagar-" + m.nome();
    GtkWidget* b = gtk::botaoDeIcone("user-trash-symbolic", chave.c_str(), t("Apagar"));
    gtk::aoClicar(b, std::move(apagar));
    gtk_box_pack_end(GTK_BOX(topo), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(cartao), topo, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(cartao),
                     fraco(rotuloDaCategoria(m.categoria()) + " · " + nomeDoIdiomaDoModelo(m.idioma())), FALSE, FALSE,
                     0);
  if (!m.cabecalho().empty())
    gtk_box_pack_start(GTK_BOX(cartao), rotulo(m.cabecalho(), "label { font-weight: 600; }"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), rotulo(m.texto()), FALSE, FALSE, 0);
  if (!m.rodape().empty()) gtk_box_pack_start(GTK_BOX(cartao), fraco(m.rodape()), FALSE, FALSE, 0);
  if (m.estado() == "REJECTED" && !m.motivo().empty()) {
    GtkWidget* motivo = rotulo(std::string(t("Motivo da Meta")) + ": " + m.motivo(),
                               "label { font-size: 12px; color: @error_color; }");
    gtk_widget_set_name(motivo, "modelo-motivo");
    gtk_box_pack_start(GTK_BOX(cartao), motivo, FALSE, FALSE, 0);
  }
  AtkObject* a = gtk_widget_get_accessible(cartao);
  atk_object_set_name(a, m.nome().c_str());
  return cartao;
}

void desenhar(const Dono& p) {
  if (!p->raiz) return;
  const bool encerrada = !p->sessao.atual();
  gtk_widget_set_visible(p->encerrada, encerrada);
  gtk_widget_set_visible(p->novo, !encerrada && p->conta.possoAdministrar());
  gtk_widget_set_visible(p->carregando, !encerrada && !p->modelos);
  gtk_widget_set_visible(p->rolagem, !encerrada && p->modelos);
  if (encerrada || !p->modelos) return;

  gtk::esvaziar(p->coluna);
  GtkWidget* explicacao = fraco(t("Fora da janela de 24 horas, a Meta só deixa enviar um modelo aprovado. Crie aqui e "
                                  "envie para aprovação; o resultado costuma sair em minutos."));
  estilizar(explicacao, "label { font-size: 13px; }");
  gtk_widget_set_name(explicacao, "modelos-explicacao");
  gtk_box_pack_start(GTK_BOX(p->coluna), explicacao, FALSE, FALSE, 0);
  if (p->erro) {
    GtkWidget* erro = rotulo(*p->erro, "label { color: @error_color; background-color: alpha(@error_color, 0.1); "
                                       "border-radius: 12px; padding: 12px; }");
    gtk_widget_set_name(erro, "modelos-erro");
    gtk_box_pack_start(GTK_BOX(p->coluna), erro, FALSE, FALSE, 0);
  }
  if (p->modelos->empty() && !p->erro) {
    GtkWidget* vazio = rotulo(t("Nenhum modelo nesta conta ainda."));
    gtk_widget_set_name(vazio, "modelos-vazio");
    gtk_label_set_xalign(GTK_LABEL(vazio), 0.5);
    gtk_label_set_justify(GTK_LABEL(vazio), GTK_JUSTIFY_CENTER);
    gtk_widget_set_margin_top(vazio, 24);
    gtk_box_pack_start(GTK_BOX(p->coluna), vazio, FALSE, FALSE, 0);
  }
  const bool administra = p->conta.possoAdministrar();
  for (const auto& m : *p->modelos) {
    std::function<void()> acao;
    if (administra) {
      std::weak_ptr<Pagina> fraca = p;
      acao = [fraca, m] {
        if (auto dono = fraca.lock()) apagar(dono, m);
      };
    }
    gtk_box_pack_start(GTK_BOX(p->coluna), CartaoDoModelo(m, std::move(acao)), FALSE, FALSE, 0);
  }
  gtk_widget_show_all(p->coluna);
}

base::Tarefa<void> lerModelos(Dono p) {
  const std::uint64_t leitura = ++p->leitura;
  p->erro.reset();
  desenhar(p);
  try {
    auto pedido = MensagensApi::executarNaSessao(p->sessao, [c = p->conta] { return PedidosDeCanal::modelosTodos(c); });
    auto modelos = co_await std::move(pedido);
    if (!p->aberta() || leitura != p->leitura) co_return;
    p->modelos = std::move(modelos);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!p->raiz || leitura != p->leitura) co_return;
    p->erro = textoDoErroDeMensagens(std::current_exception());
    if (!p->modelos) p->modelos.emplace();
  }
  desenhar(p);
}

void carregar(const Dono& p) {
  if (p->aberta()) base::disparar(lerModelos(p), "carregar os modelos do WhatsApp");
  else desenhar(p);
}

// Yes only on the confirm button; the dialog is gone when this ends.
base::Tarefa<bool> confirmar(const std::string& nome) {
  GtkWidget* d = dialogos::novoDialogoComTitulo(t("Apagar o modelo?"));
  if (!d) co_return false;
  gtk_widget_set_name(d, "modelo-apagar-dialogo");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_pack_start(GTK_BOX(area),
                     conta_extra::rotulo("modelo-apagar-texto",
                                         preencher(t("O modelo {nome} sai da sua conta na Meta, em todos os idiomas. "
                                                     "Não dá para criar outro com o mesmo nome por 4 semanas."),
                                                   {{"nome", nome}})),
                     FALSE, FALSE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "modelo-apagar-cancelar");
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), t("Apagar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(sim, "modelo-apagar-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "destructive-action");
  gtk_widget_show_all(d);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int resposta = co_await espera;
  co_return resposta == GTK_RESPONSE_ACCEPT;
}

base::Tarefa<void> confirmarEApagar(Dono p, ModeloDeMensagem modelo) {
  auto pergunta = confirmar(modelo.nome());
  const bool sim = co_await std::move(pergunta);
  if (!sim || !p->aberta()) co_return;
  try {
    auto pedido = MensagensApi::executarNaSessao(
        p->sessao, [c = p->conta, nome = modelo.nome()] { return PedidosDeCanal::apagarModelo(c, nome); });
    co_await std::move(pedido);
    if (!p->aberta()) co_return;
    // The service deletes the name in every language.
    if (p->modelos)
      std::erase_if(*p->modelos, [&](const ModeloDeMensagem& m) { return m.nome() == modelo.nome(); });
    desenhar(p);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (p->aberta()) visual_mensagens::avisarMensagens(p->raiz, textoDoErroDeMensagens(std::current_exception()));
  }
}

void apagar(const Dono& p, const ModeloDeMensagem& modelo) {
  if (p->aberta()) base::disparar(confirmarEApagar(p, modelo), "apagar um modelo do WhatsApp");
}

base::Tarefa<void> criar(Dono p) {
  auto pagina = abrirNovoModeloWhatsapp(p->raiz, p->conta);
  auto criado = co_await std::move(pagina);
  if (!criado || !p->aberta()) co_return;
  auto& lista = *(p->modelos ? &*p->modelos : &p->modelos.emplace());
  std::erase_if(lista, [&](const ModeloDeMensagem& m) {
    return m.nome() == criado->nome() && m.idioma() == criado->idioma();
  });
  lista.insert(lista.begin(), *criado);
  desenhar(p);
  visual_mensagens::avisarMensagens(p->raiz, t("Modelo enviado para a aprovação da Meta."));
  if (p->releitura) g_source_remove(p->releitura);
  auto* fraca = new std::weak_ptr<Pagina>(p);
  p->releitura = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kReleituraAposCriarMs,
      +[](gpointer d) -> gboolean {
        if (auto dono = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) {
          dono->releitura = 0;
          carregar(dono);
        }
        return G_SOURCE_REMOVE;
      },
      fraca, +[](gpointer d) { delete static_cast<std::weak_ptr<Pagina>*>(d); });
}

void novo(const Dono& p) {
  if (p->aberta()) base::disparar(criar(p), "criar um modelo do WhatsApp");
}

GtkWidget* cabecalho(const Dono& p) {
  GtkWidget* barra = conta_extra::cabecalho(t("Modelos de mensagem"), false);
  // The title stands over the account's name.
  GtkWidget* titulo = nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(barra));
  for (GList* l = filhos; l; l = l->next)
    if (std::string_view(gtk_widget_get_name(GTK_WIDGET(l->data))) == "pagina-titulo") titulo = GTK_WIDGET(l->data);
  g_list_free(filhos);
  if (titulo) {
    g_object_ref(titulo);
    gtk_container_remove(GTK_CONTAINER(barra), titulo);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
    g_object_unref(titulo);
    GtkWidget* apelido = fraco(p->conta.apelido());
    gtk_widget_set_name(apelido, "modelos-conta");
    gtk_box_pack_start(GTK_BOX(textos), apelido, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(barra), textos, TRUE, TRUE, 0);
  }
  GtkWidget* atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "modelos-atualizar", t("Atualizar"));
  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(atualizar, [fraca] {
    if (auto dono = fraca.lock()) carregar(dono);
  });
  gtk_box_pack_end(GTK_BOX(barra), atualizar, FALSE, FALSE, 0);
  return barra;
}

} // namespace modelos_whatsapp_page_detalhe

GtkWidget* ModelosWhatsappPage(ContaMensageiro conta) {
  using namespace modelos_whatsapp_page_detalhe;
  auto p = std::make_shared<Pagina>(std::move(conta));
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  p->raiz = raiz;
  gtk_widget_set_name(raiz, "modelos-whatsapp-page");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  g_object_set_data_full(G_OBJECT(raiz), "modelos-whatsapp", new Dono(p), +[](gpointer d) { delete static_cast<Dono*>(d); });
  gtk_box_pack_start(GTK_BOX(raiz), cabecalho(p), FALSE, FALSE, 0);

  GtkWidget* sobre = gtk_overlay_new();
  gtk_box_pack_start(GTK_BOX(raiz), sobre, TRUE, TRUE, 0);
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(sobre), corpo);

  p->carregando = gtk_spinner_new();
  gtk_widget_set_name(p->carregando, "modelos-carregando");
  gtk_spinner_start(GTK_SPINNER(p->carregando));
  gtk_widget_set_size_request(p->carregando, 32, 32);
  gtk_widget_set_valign(p->carregando, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(p->carregando, TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), p->carregando, TRUE, TRUE, 0);

  p->encerrada = rotulo(t("Entre na sua conta Zerezi para usar Mensagens."));
  gtk_widget_set_name(p->encerrada, "modelos-sessao-encerrada");
  gtk_label_set_xalign(GTK_LABEL(p->encerrada), 0.5);
  gtk_widget_set_no_show_all(p->encerrada, TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), p->encerrada, TRUE, TRUE, 0);

  p->coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(p->coluna, "modelos-lista");
  gtk_widget_set_margin_top(p->coluna, 8);
  gtk_widget_set_margin_bottom(p->coluna, kMargemDoBotao);
  p->rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(p->rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* miolo = Miolo(p->coluna, 820);
  gtk_container_add(GTK_CONTAINER(p->rolagem), miolo);
  gtk_widget_show_all(p->rolagem);
  gtk_widget_set_no_show_all(p->rolagem, TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), p->rolagem, TRUE, TRUE, 0);

  p->novo = gtk_button_new_with_label(t("Novo modelo"));
  gtk_widget_set_name(p->novo, "modelos-novo");
  gtk_button_set_image(GTK_BUTTON(p->novo), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(p->novo), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->novo), "suggested-action");
  estilizar(p->novo, "button { border-radius: 16px; padding: 10px 18px; }");
  gtk_widget_set_halign(p->novo, GTK_ALIGN_END);
  gtk_widget_set_valign(p->novo, GTK_ALIGN_END);
  gtk_widget_set_margin_end(p->novo, 20);
  gtk_widget_set_margin_bottom(p->novo, 20);
  gtk_widget_set_no_show_all(p->novo, TRUE);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), p->novo);
  {
    std::weak_ptr<Pagina> fraca = p;
    gtk::aoClicar(p->novo, [fraca] {
      if (auto dono = fraca.lock()) novo(dono);
    });
  }

  // F5 and Ctrl+R refresh, as the list cannot be pulled with a mouse.
  g_signal_connect(raiz, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* e, gpointer) -> gboolean {
                     const bool ctrlR = (e->state & GDK_CONTROL_MASK) && (e->keyval == GDK_KEY_r || e->keyval == GDK_KEY_R);
                     if (e->keyval != GDK_KEY_F5 && !ctrlR) return FALSE;
                     if (auto* d = static_cast<Dono*>(g_object_get_data(G_OBJECT(w), "modelos-whatsapp"))) carregar(*d);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* d = static_cast<Dono*>(g_object_get_data(G_OBJECT(w), "modelos-whatsapp"));
                     if (!d) return;
                     Pagina& p = **d;
                     p.raiz = nullptr;
                     if (p.releitura) g_source_remove(std::exchange(p.releitura, 0));
                     if (p.ouvinte) MensagensEstado::instance().removerOuvinte(std::exchange(p.ouvinte, 0));
                   }),
                   nullptr);
  // Another account signed in: nothing of this one stays on screen.
  p->ouvinte = MensagensEstado::instance().adicionarOuvinte([fraca = std::weak_ptr<Pagina>(p)] {
    if (auto dono = fraca.lock(); dono && !dono->sessao.atual()) desenhar(dono);
  });
  gtk_widget_show_all(raiz);
  carregar(p);
  return raiz;
}

void abrirModelosWhatsapp(GtkWidget* contexto, ContaMensageiro conta) {
  Navegador* n = contexto ? navegadorDe(contexto) : Navegador::raiz();
  if (n) n->empilhar(ModelosWhatsappPage(std::move(conta)));
}

} // namespace zerezi
