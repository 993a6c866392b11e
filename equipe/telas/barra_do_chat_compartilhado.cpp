#include "equipe/telas/barra_do_chat_compartilhado.hpp"

#include <gtk/gtk.h>

#include <algorithm>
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
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/perfil_da_conversa.hpp"
#include "equipe/telas/pessoas_da_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace barra_do_chat_compartilhado_detalhe {

using equipe_page_privado::nomear;
using nlohmann::json;

std::string preencher(std::string modelo, const std::string& nome) {
  if (auto p = modelo.find("{nome}"); p != std::string::npos) modelo.replace(p, 6, nome);
  return modelo;
}

std::string nomes(const std::vector<std::string>& quem) {
  std::string r;
  for (const auto& n : quem) {
    if (n.empty()) continue;
    if (!r.empty()) r += ", ";
    r += n;
  }
  return r.empty() ? t("Alguém") : r;
}

std::string trecho(const std::string& texto) {
  std::string uma = texto;
  std::replace(uma.begin(), uma.end(), '\n', ' ');
  uma = base::aparar(uma);
  if (base::comprimentoUtf16(uma) <= 60) return uma;
  return base::cortarUtf16(uma, 60) + "…";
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

// The room map the profile shows: the room's last map, with its id.
json salaParaOPerfil(const ChatCompartilhado& chat, const std::string& sala) {
  json mapa = json::object();
  if (const auto* e = chat.estadoDeSala(sala); e && e->sala.is_object()) mapa = e->sala;
  if (!mapa.contains("id")) mapa["id"] = sala;
  return mapa;
}

base::Tarefa<void> abrirPerfil(AppState* estado, GtkWidget* botao) {
  ChatCompartilhado& chat = chatDe(*estado);
  const auto aberta = abertaDe(*estado);
  const auto sala = aberta ? chat.salaDe(*aberta) : std::nullopt;
  if (!sala) co_return;
  ChatCompartilhado* c = &chat;
  const std::string id = *sala;
  RecarregarSala recarregar = [c, id]() -> base::Tarefa<std::optional<json>> {
    auto sync = c->sincronizar(id);
    co_await std::move(sync);
    co_return salaParaOPerfil(*c, id);
  };
  auto perfil = mostrarPerfilDaConversa(botao, midiasDasMensagens(nucleo(*estado).messages), std::move(recarregar),
                                        salaParaOPerfil(chat, id));
  const auto resultado = co_await std::move(perfil);
  // Once out of the room, its next sync finds no access and settles the copy.
  if (resultado == "saiu") {
    auto sync = c->sincronizar(id);
    co_await std::move(sync);
  }
}

} // namespace barra_do_chat_compartilhado_detalhe

namespace bcc = barra_do_chat_compartilhado_detalhe;

LinhasDoCompartilhado linhasDoCompartilhado(const ChatCompartilhado& chat, const std::string& conversaId,
                                            const std::vector<Message>& mensagens, std::int64_t agoraMs) {
  LinhasDoCompartilhado r;
  if (!chat.salaDe(conversaId)) return r;
  const EstadoDaConversaDeTodos* sala = chat.estadoDe(conversaId);
  if (sala) {
    const auto digitando = sala->digitando(agoraMs);
    const auto gravando = sala->gravando(agoraMs);
    if (!gravando.empty())
      r.digitando = bcc::preencher(t(gravando.size() > 1 ? "{nome} estão gravando áudio…" : "{nome} está gravando áudio…"),
                                   bcc::nomes(gravando));
    else if (!digitando.empty())
      r.digitando = bcc::preencher(t(digitando.size() > 1 ? "{nome} estão digitando…" : "{nome} está digitando…"),
                                   bcc::nomes(digitando));
  }

  // This person's prompts waiting for their turn: the nearest one's place.
  std::optional<std::int64_t> posicao;
  bool pausada = false;
  for (const auto& m : mensagens) {
    if (m.conversationId != conversaId || m.role != "user" || !m.naFila()) continue;
    const auto autor = m.autor();
    const std::string fid = autor ? autor->fid() : std::string();
    auto it = fid.empty() ? chat.posicoes.end() : chat.posicoes.find(fid);
    if (it == chat.posicoes.end()) continue;
    if (!posicao || it->second < *posicao) {
      posicao = it->second;
      pausada = false;
      if (sala)
        for (const auto& item : sala->fila)
          if (item.is_object() && item.value("id", nlohmann::json()).is_string() && item["id"].get<std::string>() == fid)
            pausada = item.value("estado", nlohmann::json()).is_string() && item["estado"].get<std::string>() == "pausada";
    }
  }
  if (posicao) {
    if (pausada) r.vez = t("Pausada");
    else if (*posicao > 0) r.vez = bcc::preencher(t("Na fila: posição {nome}"), std::to_string(*posicao));
    else r.vez = t("Na fila");
  }

  if (const std::string alvo = chat.respostaPendente(conversaId); !alvo.empty()) {
    r.resposta = t("Respondendo a uma mensagem");
    for (const auto& m : mensagens) {
      const auto autor = m.autor();
      if (!autor || autor->sid() != alvo) continue;
      const std::string nome = autor->nome().empty() ? t("IA da equipe") : autor->nome();
      r.resposta = bcc::preencher(t("Respondendo a {nome}"), nome);
      if (const std::string texto = bcc::trecho(m.text()); !texto.empty()) r.resposta += ": " + texto;
    }
  }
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
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(barra, "barra-do-compartilhado");
  atk_object_set_name(gtk_widget_get_accessible(barra), t("Conversa compartilhada"));
  gtk_widget_set_margin_start(barra, 4);
  gtk_widget_set_margin_end(barra, 4);
  GtkWidget* digitando = gtk_label_new("");
  gtk_widget_set_name(digitando, "compartilhado-digitando");
  gtk_style_context_add_class(gtk_widget_get_style_context(digitando), "dim-label");
  gtk_label_set_ellipsize(GTK_LABEL(digitando), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(barra), digitando, FALSE, FALSE, 0);
  GtkWidget* resposta = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(resposta, "compartilhado-resposta");
  GtkWidget* alvo = gtk_label_new("");
  gtk_widget_set_name(alvo, "compartilhado-resposta-texto");
  gtk_label_set_ellipsize(GTK_LABEL(alvo), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(alvo), 0);
  gtk_box_pack_start(GTK_BOX(resposta), alvo, TRUE, TRUE, 0);
  GtkWidget* cancelar = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
  bcc::nomear(cancelar, "compartilhado-cancelar-resposta", t("Cancelar resposta"));
  gtk_widget_set_tooltip_text(cancelar, t("Cancelar resposta"));
  gtk_button_set_relief(GTK_BUTTON(cancelar), GTK_RELIEF_NONE);
  gtk_box_pack_start(GTK_BOX(resposta), cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), resposta, TRUE, TRUE, 0);
  GtkWidget* vez = gtk_label_new("");
  gtk_widget_set_name(vez, "compartilhado-vez");
  gtk_box_pack_end(GTK_BOX(barra), vez, FALSE, FALSE, 0);
  gtk_widget_show_all(barra);
  gtk_widget_set_no_show_all(barra, TRUE);

  AppState* e = &estado;
  gtk::aoClicar(cancelar, [e] {
    if (const auto aberta = bcc::abertaDe(*e)) bcc::chatDe(*e).cancelarResposta(*aberta);
  });
  auto atualizar = [e, barra, digitando, resposta, alvo, vez] {
    const auto aberta = bcc::abertaDe(*e);
    const auto linhas = aberta ? linhasDoCompartilhado(bcc::chatDe(*e), *aberta, nucleo(*e).messages,
                                                       NucleoDoEstado::nowMs())
                               : LinhasDoCompartilhado{};
    gtk::definirTexto(digitando, linhas.digitando);
    gtk_widget_set_visible(digitando, !linhas.digitando.empty());
    gtk::definirTexto(vez, linhas.vez);
    gtk_widget_set_visible(vez, !linhas.vez.empty());
    atk_object_set_name(gtk_widget_get_accessible(vez), linhas.vez.c_str());
    gtk::definirTexto(alvo, linhas.resposta);
    gtk_widget_set_visible(resposta, !linhas.resposta.empty());
    gtk_widget_set_visible(barra, linhas.algo());
  };
  bcc::ouvir(barra, estado, atualizar);
  atualizar();
  return barra;
}

GtkWidget* AcoesDoChatCompartilhado(AppState& estado) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_name(caixa, "acoes-do-compartilhado");
  auto botao = [](const char* icone, const char* chave, const char* rotulo) {
    GtkWidget* b = gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
    bcc::nomear(b, chave, t(rotulo));
    gtk_widget_set_tooltip_text(b, t(rotulo));
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    return b;
  };
  GtkWidget* perfil = botao("dialog-information-symbolic", "compartilhado-perfil", "Perfil da conversa");
  GtkWidget* pessoas = botao("system-users-symbolic", "compartilhado-pessoas", "Pessoas");
  gtk_box_pack_start(GTK_BOX(caixa), pessoas, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), perfil, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);
  gtk_widget_set_no_show_all(caixa, TRUE);

  AppState* e = &estado;
  gtk::aoClicar(perfil, [e, perfil] { base::disparar(bcc::abrirPerfil(e, perfil), "perfil da conversa"); });
  gtk::aoClicar(pessoas, [e, pessoas] {
    ChatCompartilhado& chat = bcc::chatDe(*e);
    const auto aberta = bcc::abertaDe(*e);
    const auto sala = aberta ? chat.salaDe(*aberta) : std::nullopt;
    if (sala) PessoasDaConversa::abrir(pessoas, *sala, bcc::salaParaOPerfil(chat, *sala));
  });
  auto atualizar = [e, caixa] {
    const auto aberta = bcc::abertaDe(*e);
    gtk_widget_set_visible(caixa, aberta && bcc::chatDe(*e).salaDe(*aberta).has_value());
  };
  bcc::ouvir(caixa, estado, atualizar);
  atualizar();
  return caixa;
}

} // namespace zerezi
