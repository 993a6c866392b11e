// Sending from the chat page: the compose box is emptied as the message
// leaves and given back whole when the send does not go through.
#include <exception>

#include "app/chat/compositor/partes_do_envio.hpp"
#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/atalhos_compositor/atalhos_do_compositor.hpp"
#include "data/registros/content_part.hpp"
#include "textos/idioma.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/compositor/compositor_da_conversa.hpp"
#include "ui/chat/lista_de_mensagens.hpp"

namespace zerezi {

namespace {

bool emBranco(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

} // namespace

base::Tarefa<void> PaginaDoChat::_send(bool enfileirar) {
  const std::string texto = entrada_.texto();
  const std::string expandido = AtalhosDoCompositor::expandir(texto, ComandosSalvos::instance().itens());
  if (expandido != texto) base::disparar(aparelhoDaConta(estado_).contarUsoDeRecurso(), "uso de comando salvo");
  if (emBranco(expandido) && anexos_.empty() && entrada_.mencoes().empty()) co_return;
  if (!provedoresEMotores(estado_).configured()) {
    if (abrirAjustes) abrirAjustes();
    co_return;
  }
  if (ocupada_) co_return;

  const std::optional<Conversation> aberta = nucleo(estado_).current;
  const std::optional<std::string> conversa = aberta ? std::optional<std::string>(aberta->id()) : std::nullopt;
  const std::vector<MencaoPrompt> mencoes = entrada_.mencoes();
  std::vector<ContentPart> partes = anexos_;

  if (!mencoes.empty()) {
    ocupada_ = true;
    std::string falhaDasMencoes;
    try {
      auto preparo = partesComMencoes(estado_, aberta, nucleo(estado_).messages, partes, mencoes, expandido);
      partes = co_await std::move(preparo);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      falhaDasMencoes = e.what();
      if (falhaDasMencoes.empty()) falhaDasMencoes = "?";
    }
    ocupada_ = false;
    if (!raiz_) co_return;
    if (!falhaDasMencoes.empty()) {
      _aviso(std::string(t("Não consegui enviar")) + ": " + falhaDasMencoes, true);
      co_return;
    }
    // The person moved on while the mentions were read: nothing is sent.
    const std::optional<std::string> agora =
        nucleo(estado_).current ? std::optional<std::string>(nucleo(estado_).current->id()) : std::nullopt;
    if (agora != conversa || entrada_.texto() != texto) co_return;
  }

  entrada_.clear();
  anexos_.clear();
  if (compositor_) compositor_->atualizar();
  if (lista_) lista_->seguir();

  std::optional<ResultadoEnvio> resultado;
  std::string falha;
  try {
    auto envio = enviar(conversa, expandido, partes, enfileirar);
    resultado = co_await std::move(envio);
  } catch (const std::exception& e) {
    falha = e.what();
  } catch (...) {
    falha = "?";
  }
  if (!raiz_) co_return;

  if (!resultado) {
    restaurar(texto, mencoes, partes);
    _aviso(std::string(t("Não consegui enviar")) + ": " + falha, true);
    co_return;
  }
  switch (*resultado) {
  case ResultadoEnvio::enfileiradoEmPausa:
    _aviso(t("Entrou na fila — mas a fila está em pausa. Toque em Continuar."));
    break;
  case ResultadoEnvio::filaCheia:
    restaurar(texto, mencoes, partes);
    _aviso(std::string(t("A fila está cheia")) + " (" + std::to_string(filasDoEstado(estado_).filaMaxima) + "). " +
               t("Espere terminar ou limpe a fila."),
           true);
    break;
  case ResultadoEnvio::indisponivel:
    restaurar(texto, mencoes, partes);
    if (auto motivo = filasDoEstado(estado_).indisponibilidadeDaFila(conversa.value_or(std::string()), enfileirar))
      _aviso(*motivo, true);
    break;
  default: break;
  }
}

void PaginaDoChat::restaurar(const std::string& texto, const std::vector<MencaoPrompt>& mencoes,
                             const std::vector<ContentPart>& partes) {
  entrada_.definirTexto(texto);
  entrada_.restaurar(mencoes);
  // The attachments come back; the parts made from mentions do not.
  anexos_.clear();
  for (const auto& p : partes)
    if (p.type() != "mencao") anexos_.push_back(p);
  if (compositor_) compositor_->atualizar();
}

} // namespace zerezi
