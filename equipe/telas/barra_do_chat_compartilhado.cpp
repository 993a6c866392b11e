#include "equipe/telas/barra_do_chat_compartilhado.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/telas/acoes_do_compartilhado.hpp"
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/fotinhas_do_chat_compartilhado.hpp"
#include "equipe/telas/painel_da_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/cartoes/atividade_da_conversa.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace barra_do_chat_compartilhado_detalhe {

using equipe_page_privado::nomear;
using nlohmann::json;

std::string nomes(const std::vector<std::string>& quem) {
  std::string r;
  for (const auto& n : quem) {
    if (n.empty()) continue;
    if (!r.empty()) r += ", ";
    r += n;
  }
  return r.empty() ? t("Alguém") : r;
}

ChatCompartilhado& chatDe(AppState& estado) {
  return nucleo(estado).chatCompartilhado ? *nucleo(estado).chatCompartilhado : ChatCompartilhado::instance();
}

std::optional<std::string> abertaDe(AppState& estado) {
  if (!nucleo(estado).current) return std::nullopt;
  return nucleo(estado).current->id();
}

// A widget that follows the state and the service until it goes.
struct Ouvintes {
  AppState* estado = nullptr;
  ChatCompartilhado* chat = nullptr;
  base::Ouvivel::Id doEstado = 0;
  base::Ouvivel::Id doChat = 0;
};

void ouvir(GtkWidget* w, AppState& estado, std::function<void()> atualizar) {
  auto* o = new Ouvintes{&estado, &chatDe(estado)};
  o->doEstado = nucleo(estado).adicionarOuvinte(atualizar);
  o->doChat = o->chat->adicionarOuvinte(atualizar);
  g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* o = static_cast<Ouvintes*>(d);
                     nucleo(*o->estado).removerOuvinte(o->doEstado);
                     o->chat->removerOuvinte(o->doChat);
                     delete o;
                   }),
                   o);
}

json anexoDaParte(const ContentPart& p, const char* tipoPadrao) {
  json a = {{"tipo", p.mime().value_or(tipoPadrao)}};
  if (p.nome()) a["nome"] = *p.nome();
  else if (p.path()) a["nome"] = std::filesystem::path(*p.path()).filename().string();
  if (p.path()) a["caminho"] = *p.path();
  return a;
}

// One line of the bar: 26 high, a 14 icon and one line of text in the
// secondary colour (or `cor`), and a compact button at the right.
GtkWidget* linha(const char* icone, const std::string& texto, const char* nome, const char* classe = "dim-label",
                 const std::string& acao = {}, std::function<void(GtkWidget*)> aoAgir = {}) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_size_request(l, -1, 26);
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(i), 14);
  gtk_style_context_add_class(gtk_widget_get_style_context(i), classe);
  gtk_box_pack_start(GTK_BOX(l), i, FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(nullptr);
  char* mk = g_markup_printf_escaped("<span size=\"small\">%s</span>", texto.c_str());
  gtk_label_set_markup(GTK_LABEL(rotulo), mk);
  g_free(mk);
  gtk_widget_set_name(rotulo, nome);
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), classe);
  gtk_box_pack_start(GTK_BOX(l), rotulo, TRUE, TRUE, 0);
  if (!acao.empty()) {
    GtkWidget* b = gtk_button_new_with_label(acao.c_str());
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_name(b, (std::string(nome) + "-acao").c_str());
    gtk::aoClicar(b, [b, aoAgir] { aoAgir(b); });
    atk_object_set_name(gtk_widget_get_accessible(b), acao.c_str());
    gtk_box_pack_end(GTK_BOX(l), b, FALSE, FALSE, 0);
  }
  return l;
}

// The activity bubble with its text label named for automation.
GtkWidget* atividade(const std::string& texto, bool daIa, const char* nome) {
  GtkWidget* a = AtividadeDaConversa(texto, daIa);
  std::function<void(GtkWidget*)> nomearRotulos = [&](GtkWidget* w) {
    if (GTK_IS_LABEL(w)) gtk_widget_set_name(w, nome);
    if (!GTK_IS_CONTAINER(w)) return;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* f = filhos; f; f = f->next) nomearRotulos(GTK_WIDGET(f->data));
    g_list_free(filhos);
  };
  nomearRotulos(a);
  return a;
}

base::Tarefa<void> cancelarPedido(AppState* estado, GtkWidget* botao, std::string id) {
  for (const auto& m : nucleo(*estado).messages) {
    if (m.id() != id) continue;
    ChatCompartilhado* chat = &chatDe(*estado);
    Message mensagem = m;
    auto acao = executarAcaoCompartilhada(botao, [chat, mensagem]() -> base::Tarefa<void> {
      auto c = chat->cancelarPedido(mensagem);
      co_await std::move(c);
    });
    co_await std::move(acao);
    co_return;
  }
}

void desenhar(AppState& estado, GtkWidget* barra, const std::string& conversa, const LinhasDoCompartilhado& l) {
  AppState* e = &estado;
  if (!l.resposta.empty()) {
    GtkWidget* r = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(r, "compartilhado-resposta");
    gtk_box_pack_start(GTK_BOX(r), gtk_image_new_from_icon_name("mail-reply-sender-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(r), CitacaoDoCompartilhado(estado, l.resposta, conversa), TRUE, TRUE, 0);
    GtkWidget* cancelar = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
    const std::string dica = textoAcaoCompartilhada("Cancelar resposta");
    nomear(cancelar, "compartilhado-cancelar-resposta", dica);
    gtk_widget_set_tooltip_text(cancelar, dica.c_str());
    gtk_button_set_relief(GTK_BUTTON(cancelar), GTK_RELIEF_NONE);
    gtk_widget_set_valign(cancelar, GTK_ALIGN_START);
    gtk::aoClicar(cancelar, [e, conversa] { chatDe(*e).cancelarResposta(conversa); });
    gtk_box_pack_start(GTK_BOX(r), cancelar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(barra), r, FALSE, FALSE, 0);
  }
  if (!l.gravando.empty()) gtk_box_pack_start(GTK_BOX(barra), atividade(l.gravando, false, "compartilhado-gravando"), FALSE, FALSE, 0);
  if (!l.digitando.empty()) gtk_box_pack_start(GTK_BOX(barra), atividade(l.digitando, false, "compartilhado-digitando"), FALSE, FALSE, 0);
  if (!l.ia.empty()) gtk_box_pack_start(GTK_BOX(barra), atividade(l.ia, true, "compartilhado-ia"), FALSE, FALSE, 0);
  for (const auto& p : l.pedidos) {
    const std::string id = p.mensagem;
    GtkWidget* w = linha("alarm-symbolic", p.texto, "compartilhado-vez", "dim-label", t("Cancelar"),
                         [e, id](GtkWidget* botao) { base::disparar(cancelarPedido(e, botao, id), "cancelar o pedido"); });
    gtk_box_pack_start(GTK_BOX(barra), w, FALSE, FALSE, 0);
  }
  if (!l.lidaPor.empty())
    gtk_box_pack_start(GTK_BOX(barra), linha("object-select-symbolic", l.lidaPor, "compartilhado-lida-por", "accent"),
                       FALSE, FALSE, 0);
  // The bar itself is no-show-all (it hides when empty), so show_all on it
  // would stop at the bar: show each line instead.
  gtk_container_foreach(GTK_CONTAINER(barra), [](GtkWidget* w, gpointer) { gtk_widget_show_all(w); }, nullptr);
}

} // namespace barra_do_chat_compartilhado_detalhe

namespace bcc = barra_do_chat_compartilhado_detalhe;

std::vector<std::string> _quemLeuAMinhaUltima(const std::vector<Message>& mensagens,
                                              const EstadoDaConversaDeTodos& sala, const std::string& eu) {
  auto doUsuario = [&](const Message& m) {
    const auto a = m.autor();
    return !a || a->id() == eu;
  };
  std::optional<std::size_t> ultima;
  for (std::size_t i = 0; i < mensagens.size(); ++i)
    if (mensagens[i].role == "user" && mensagens[i].status != "queued" && doUsuario(mensagens[i])) ultima = i;
  if (!ultima) return {};
  const auto autor = mensagens[*ultima].autor();
  std::int64_t ordem = 0;
  if (autor && autor->mapa().is_object() && autor->mapa().contains("ordem")) {
    const auto& o = autor->mapa()["ordem"];
    if (o.is_number()) ordem = o.get<std::int64_t>();
    else if (o.is_string()) ordem = std::strtoll(o.get<std::string>().c_str(), nullptr, 10);
  }
  if (ordem <= 0) return {};
  for (std::size_t i = *ultima + 1; i < mensagens.size(); ++i)
    if (mensagens[i].role == "user") return {};
  std::vector<std::string> nomes;
  for (const auto& p : sala.pessoas()) {
    const std::string id = p.value("id", nlohmann::json()).is_string() ? p["id"].get<std::string>() : std::string();
    if (id.empty() || id == eu) continue;
    std::int64_t vista = 0;
    if (sala.leituras.is_object() && sala.leituras.contains(id) && sala.leituras[id].is_object()) {
      const auto& v = sala.leituras[id].value("vista", nlohmann::json());
      if (v.is_number()) vista = v.get<std::int64_t>();
    }
    if (vista < ordem) continue;
    const std::string nome = base::aparar(p.value("nome", nlohmann::json()).is_string() ? p["nome"].get<std::string>() : "");
    const auto fim = nome.find_first_of(" \t\n\r\f\v");
    if (!nome.empty()) nomes.push_back(nome.substr(0, fim));
  }
  return nomes;
}

LinhasDoCompartilhado linhasDoCompartilhado(const ChatCompartilhado& chat, const std::string& conversaId,
                                            const std::vector<Message>& mensagens, std::int64_t agoraMs) {
  LinhasDoCompartilhado r;
  if (!chat.salaDe(conversaId)) return r;
  const EstadoDaConversaDeTodos* sala = chat.estadoDe(conversaId);
  if (!sala) return r;
  r.resposta = chat.respostaPendente(conversaId);
  if (const auto gravando = sala->gravando(agoraMs); !gravando.empty())
    r.gravando = bcc::nomes(gravando) + " " + t("gravando áudio…");
  if (const auto digitando = sala->digitando(agoraMs); !digitando.empty())
    r.digitando = bcc::nomes(digitando) + " " + t(digitando.size() > 1 ? "estão digitando…" : "está digitando…");
  const nlohmann::json* rodando = sala->rodando();
  if (rodando) {
    const auto& autor = rodando->is_object() ? rodando->value("autor_nome", nlohmann::json()) : nlohmann::json();
    r.ia = std::string(t("A IA está respondendo a")) + " " + (autor.is_string() ? autor.get<std::string>() : "") +
           " · " + t(sala->iaEscrevendo() ? "IA escrevendo…" : "IA pensando…");
  }

  const std::string eu = chat.eu().value("id", std::string());
  std::vector<Message> daConversa;
  for (const auto& m : mensagens)
    if (m.conversationId == conversaId) daConversa.push_back(m);
  for (const auto& m : daConversa) {
    if (m.role != "user" || m.status != "queued") continue;
    const auto autor = m.autor();
    if (autor && autor->id() != eu) continue;
    const std::string fid = autor ? autor->fid() : std::string();
    const auto it = fid.empty() ? chat.posicoes.end() : chat.posicoes.find(fid);
    const std::int64_t posicao = it == chat.posicoes.end() ? 0 : it->second;
    if (!rodando && posicao <= 1) continue;
    std::string texto = t("Seu pedido espera a vez");
    if (posicao >= 1) texto += std::string(" · ") + t("posição") + " " + std::to_string(posicao);
    r.pedidos.push_back({m.id(), std::move(texto)});
  }
  if (!r.algo())
    if (const auto quem = _quemLeuAMinhaUltima(daConversa, *sala, eu); !quem.empty())
      r.lidaPor = std::string(t("Lida por")) + " " + bcc::nomes(quem);
  return r;
}

MidiasDaConversa midiasDasMensagens(const std::vector<Message>& mensagens) {
  std::vector<EntradaDeMidias> entradas;
  entradas.reserve(mensagens.size());
  for (const auto& m : mensagens) {
    if (m.naFila()) continue;
    EntradaDeMidias e;
    for (const auto& p : m.images()) e.anexos.push_back(bcc::anexoDaParte(p, "image/png"));
    for (const auto& p : m.docs()) e.anexos.push_back(bcc::anexoDaParte(p, "application/octet-stream"));
    e.texto = m.text();
    entradas.push_back(std::move(e));
  }
  return MidiasDaConversa::de(entradas);
}

GtkWidget* BarraDoChatCompartilhado(AppState& estado) {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(barra, "barra-chat-compartilhado");
  atk_object_set_name(gtk_widget_get_accessible(barra), t("Conversa compartilhada"));
  gtk_widget_set_margin_start(barra, 4);
  gtk_widget_set_margin_end(barra, 4);
  gtk_widget_set_no_show_all(barra, TRUE);

  AppState* e = &estado;
  auto assinatura = std::make_shared<std::string>("-");
  auto atualizar = [e, barra, assinatura] {
    const auto aberta = bcc::abertaDe(*e);
    const auto linhas = aberta ? linhasDoCompartilhado(bcc::chatDe(*e), *aberta, nucleo(*e).messages,
                                                       NucleoDoEstado::nowMs())
                               : LinhasDoCompartilhado{};
    // Redrawn only when a line changed: the state changes on every token.
    std::string a = (aberta ? *aberta : "") + "\x1f" + linhas.resposta + "\x1f" + linhas.gravando + "\x1f" +
                    linhas.digitando + "\x1f" + linhas.ia + "\x1f" + linhas.lidaPor;
    for (const auto& p : linhas.pedidos) a += "\x1f" + p.mensagem + "=" + p.texto;
    if (!linhas.resposta.empty() && aberta) {
      // The quote follows the quoted message's text.
      for (const auto& m : nucleo(*e).messages)
        if (const auto autor = m.autor(); autor && autor->sid() == linhas.resposta) a += "\x1e" + m.text();
    }
    if (a == *assinatura) return;
    *assinatura = a;
    gtk::esvaziar(barra);
    if (linhas.algo() && aberta) bcc::desenhar(*e, barra, *aberta, linhas);
    gtk_widget_set_visible(barra, linhas.algo());
  };
  bcc::ouvir(barra, estado, atualizar);
  atualizar();
  return barra;
}

GtkWidget* AcoesDoChatCompartilhado(AppState& estado) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_name(caixa, "acoes-do-compartilhado");
  // The people's photos open the people screen (a long press, the details).
  const auto aberta = bcc::abertaDe(estado);
  GtkWidget* fotinhas = FotinhasDoChatCompartilhado(aberta.value_or(""));
  GtkWidget* perfil = gtk_button_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  bcc::nomear(perfil, "compartilhado-perfil", t("Perfil da conversa"));
  gtk_widget_set_tooltip_text(perfil, t("Perfil da conversa"));
  gtk_button_set_relief(GTK_BUTTON(perfil), GTK_RELIEF_NONE);
  gtk_box_pack_start(GTK_BOX(caixa), fotinhas, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), perfil, FALSE, FALSE, 0);
  gtk_widget_show(perfil);
  gtk_widget_set_no_show_all(caixa, TRUE);

  AppState* e = &estado;
  gtk::aoClicar(perfil, [e, perfil] {
    const auto aberta = bcc::abertaDe(*e);
    const auto sala = aberta ? bcc::chatDe(*e).salaDe(*aberta) : std::nullopt;
    if (sala) base::disparar(abrirDadosDoChatCompartilhado(perfil, *sala), "dados do chat compartilhado");
  });
  auto atualizar = [e, caixa, fotinhas] {
    const auto aberta = bcc::abertaDe(*e);
    definirConversaDasFotinhas(fotinhas, aberta.value_or(""));
    gtk_widget_set_visible(caixa, aberta && bcc::chatDe(*e).salaDe(*aberta).has_value());
  };
  bcc::ouvir(caixa, estado, atualizar);
  atualizar();
  return caixa;
}

} // namespace zerezi
