#pragma once
// Screenshots of pages of this computer (a local server or a project file)
// taken by an invisible browser, and the fence that keeps them local.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

// What one capture gave: the PNG or none, why not, and whether the browser
// had to run without its sandbox.
struct CapturaDePagina {
  std::optional<std::vector<std::uint8_t>> png;
  std::string erro;
  bool semSandbox = false;
};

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
  // The browser to run: the program ZEREZI_NAVEGADOR names when it is set
  // (and only it), else the first Chromium-family browser on PATH.
  static std::optional<std::string> localizar();
  // Runs the browser headless with a fresh profile; without its sandbox only
  // when the sandbox cannot start.
  static base::Tarefa<CapturaDePagina> capturar(std::string url, int largura, int altura, int esperarMs,
                                                std::string navegador);
};

void registrarCapturaLocal();

} // namespace zerezi
