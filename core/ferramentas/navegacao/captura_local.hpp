#pragma once
// Screenshots of pages of this computer (a local server or a project file)
// taken by an invisible browser, and the fence that keeps them local.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

// What one capture gave: the PNG or why not, whether the browser ran
// without its sandbox, and whether it ended for want of a usable one.
struct CapturaDePagina {
  std::optional<std::vector<std::uint8_t>> png;
  std::string erro;
  bool semSandbox = false;
  bool sandboxFalhou = false;
};

// Whether the browser may run without its sandbox when this computer cannot
// start one: only when the person allowed it in the browser settings.
enum class SandboxDoNavegador { obrigatorio, dispensavelComConsentimento };

class CercaDeCapturaLocal {
public:
  // The refusal text, or none when the address may be captured: HTTP(S) of
  // this device, or a file:// inside `raiz` (none: no local project) and the
  // permitted folders.
  static std::optional<std::string> recusa(const std::string& url,
                                           const std::function<bool(const std::string&)>& dentroDaCerca,
                                           const std::optional<std::string>& raiz);
};

class CapturaLocal {
public:
  using Ambiente = std::map<std::string, std::string>;
  // The browsers to try, in order: ZEREZI_NAVEGADOR, the usual install
  // paths, then each PATH entry with the Chromium-family names.
  static std::vector<std::string> candidatos(const Ambiente& ambiente);
  // The browser to run: the program ZEREZI_NAVEGADOR names when it is set
  // (and only it, so a named browser that is missing is said, not replaced),
  // else the first other candidate that exists.
  static std::optional<std::string> localizar();
  // Runs the browser headless with a throw-away profile. Without its sandbox
  // only when the sandbox cannot start and `sandbox` allows it.
  static base::Tarefa<CapturaDePagina> capturar(std::string url, std::string navegador, int largura, int altura,
                                                int esperarMs, SandboxDoNavegador sandbox);
  // Tests wait less than the 30 s a browser gets beyond the page's own wait.
  static void usarFolgaEmTestes(std::chrono::milliseconds folga);
};

// The text the model gets when the capture needs a sandbox this computer
// does not give and the person has not allowed running without one.
extern const char* const kCapturaPrecisaDeSandbox;

void registrarCapturaLocal();

} // namespace zerezi
