#include "equipe/telas/sala/menu_da_mensagem_da_sala.hpp"

#include <gtk/gtk.h>

#include "equipe/equipe_api.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "equipe/telas/sala/sala_page_regras.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/menu_com_secoes.hpp"

namespace zerezi {

using nlohmann::json;

sala_page::ContextoDoMenuDaMensagem contextoDoMenuDaMensagem(const EstadoDaSala& estado) {
  sala_page::ContextoDoMenuDaMensagem c;
  c.eu = estado.pessoa().first;
  c.temOutros = !sala_page::outrosDaSala(estado._sala, c.eu).empty();
  c.recursos.assign(estado._recursosMensagens.begin(), estado._recursosMensagens.end());
  c.meuPapel = sala_page::textoDe(estado._sala, "meu_papel");
  return c;
}

base::Tarefa<void> reagirNaSala(std::string mensagemId, std::string emoji) {
  auto pedido = EquipeApi::pedir("POST", caminhoCodificado({"mensagem", mensagemId, "reacao"}), json{{"emoji", emoji}});
  co_await std::move(pedido);
}

base::Tarefa<void> acoesDaMensagemDaSala(EstadoDaSala& estado, GtkWidget* contexto, MensagemDaSala mensagem,
                                         largura::Ponto ponto, std::function<void()> focar) {
  if (mensagem.local() || mensagem.tipo() == "sistema") co_return;
  const auto guarda = estado.guarda();
  auto menu = menuComSecoes<std::string>(contexto, ponto,
                                         sala_page::secoesDoMenuDaMensagem(mensagem.dados(), contextoDoMenuDaMensagem(estado)));
  auto escolha = co_await std::move(menu);
  if (!escolha || !estado.valida(guarda)) co_return;
  auto acao = executarAcaoDaMensagemDaSala(estado, contexto, std::move(mensagem), std::move(*escolha), std::move(focar));
  co_await std::move(acao);
}

base::Tarefa<void> executarAcaoDaMensagemDaSala(EstadoDaSala& estado, GtkWidget* contexto, MensagemDaSala m,
                                                std::string valor, std::function<void()> focar) {
  const auto guarda = estado.guarda();
  const std::string id = m.id();
  if (valor == "responder") {
    estado._respondeA = id;
    estado.mudar();
    if (focar) focar();
    co_return;
  }
  if (valor == "copiar") {
    const std::string texto = m.texto();
    GtkClipboard* area = contexto ? gtk_widget_get_clipboard(contexto, GDK_SELECTION_CLIPBOARD)
                                  : gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(area, texto.c_str(), static_cast<gint>(texto.size()));
    co_return;
  }
  try {
    if (valor.rfind("reagir:", 0) == 0) {
      auto r = reagirNaSala(id, valor.substr(7));
      co_await std::move(r);
    } else if (valor == "info") {
      auto r = estado._informacoes(m);
      co_await std::move(r);
    } else if (valor == "encaminhar") {
      auto r = estado._encaminhar(m);
      co_await std::move(r);
    } else if (valor == "fixar") {
      const json& d = m.dados();
      const bool fixada = d.contains("extra") && sala_page::verdadeiro(d["extra"], "fixada");
      auto r = EquipeApi::pedir("POST", caminhoCodificado({"mensagem", id, "fixar"}), json{{"fixada", !fixada}});
      co_await std::move(r);
    } else if (valor == "tarefa") {
      json corpo{{"titulo", sala_page::tituloDaTarefa(m.texto())}, {"sala_id", estado.salaId}, {"mensagem_id", id}};
      auto r = EquipeApi::pedir("POST", caminhoCodificado({estado.equipeId, "tarefas"}), std::move(corpo));
      co_await std::move(r);
      if (estado.valida(guarda)) estado.avisar(t("Tarefa criada."));
    } else if (valor == "denunciar") {
      auto pergunta = estado._pedirMotivo();
      auto motivo = co_await std::move(pergunta);
      if (!motivo || !estado.valida(guarda)) co_return;
      auto r = EquipeApi::pedir("POST", caminhoCodificado({"mensagem", id, "denunciar"}), json{{"motivo", *motivo}});
      co_await std::move(r);
      if (estado.valida(guarda)) estado.avisar(t("Denúncia enviada ao dono da equipe. Obrigado por avisar."));
    } else if (valor == "bloquear") {
      auto r = EquipeApi::pedir("POST", "/bloqueio", json{{"user_id", m.autorId()}, {"bloquear", true}});
      co_await std::move(r);
      if (!estado.valida(guarda)) co_return;
      // The next poll asks for the whole room, so the blocked person's
      // messages leave it.
      estado._seq = 0;
      estado.avisar(t("Pessoa bloqueada."));
    } else if (valor == "apagar") {
      auto pergunta = confirmarNaEquipe(contexto, t("Apagar para todos"), t("Esta mensagem sai da conversa e não volta."),
                                        t("Apagar"), EstiloDaConfirmacao::perigo);
      const bool sim = co_await std::move(pergunta);
      if (!sim || !estado.valida(guarda)) co_return;
      auto r = EquipeApi::pedir("DELETE", caminhoCodificado({"mensagem", id}), nullptr);
      co_await std::move(r);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (estado.valida(guarda)) estado.avisar(textoDoErroDaEquipe(std::current_exception()));
  }
}

} // namespace zerezi
