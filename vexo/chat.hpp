#pragma once
// The report panel's content: consent, the intake chat with Vexo, the
// attachments, the proposal and its registration, and the person's own
// reports. Everything it sends goes through the panel's client, and every
// step checks again that the account did not change since the panel opened.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"
#include "vexo/captura.hpp"
#include "vexo/midia_do_relato.hpp"
#include "vexo/nucleo/modelos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class VexoApi;
class VexoSessao;

// What the panel hands the chat; all fixed while the panel is open.
struct EntradasDoVexoChat {
  std::shared_ptr<const VexoApi> api;
  VexoAmbiente ambiente;
  std::string avatar; // path of the persona's picture
  std::function<base::Tarefa<std::optional<VexoAnexo>>(GtkWidget* contexto)> anexar;
  CompositorDoRelato envolverCompositor;
  ImagemDaCaptura captura; // none: no screenshot button
  std::function<std::optional<std::string>(std::string_view chave)> traduzir;
  std::function<void()> aposCriar;
  // Wraps the text field so that a plain Enter runs the send action.
  std::function<GtkWidget*(GtkWidget* campo, std::function<void()> enviar)> teclado;
  std::shared_ptr<VexoSessao> sessao;
  std::function<void()> fechar;
};

// The chat (floating), named "vexo:painel"; it owns its state and stops
// following the session when destroyed.
GtkWidget* VexoChat(EntradasDoVexoChat entradas);

// The error key a failure shows: the code of the known VexoFalha codes, else "erro".
std::string chaveDaFalhaDoVexo(const std::exception_ptr& falha);

} // namespace zerezi
