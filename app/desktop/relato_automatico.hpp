#pragma once
// Automatic problem reports: failures the person did not report become short
// sanitised reports for the maker's account service, each distinct one sent
// once and at most 8 per run, without blocking the caller.
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

class AppState;
struct DiagnosticoDeComprovante;

class RelatoAutomatico {
public:
  static constexpr std::size_t kRelatosPorExecucao = 8;
  static constexpr std::size_t kTamanhoDoResumo = 200;
  static constexpr std::size_t kLinhasDaPilha = 20;
  static constexpr const char* kCaminho = "/v1/zu/relato-automatico";

  // The state reports read the account's profile, key and settings from;
  // start-up hands it in. Without one nothing is sent.
  static void usar(AppState* estado) noexcept;

  // Records one failure of that origin and kind, unless it is no problem of
  // the application (see ficaForaDaContagem). Returns at once; never throws.
  static void contar(std::exception_ptr erro, const std::string& pilha, const std::string& origem,
                     const std::string& tipo = "crash",
                     const DiagnosticoDeComprovante* diagnosticoComprovante = nullptr) noexcept;
  static void contar(const std::string& erro, const std::string& pilha, const std::string& origem,
                     const std::string& tipo = "crash",
                     const DiagnosticoDeComprovante* diagnosticoComprovante = nullptr) noexcept;

  // A failed chat turn; `modo` is "vibe", "zu" or "chat". Nothing for a turn
  // the person cancelled or the account refused.
  static void contarFalhaDoChat(std::exception_ptr erro, const std::string& pilha, bool cancelada,
                                const std::string& modo) noexcept;

  // "rede" for a network, SSH or time-out failure or a provider error with a
  // status above 499, else "crash".
  static std::string tipoDoErroSolto(std::exception_ptr erro) noexcept;

  // A cancellation or a refusal of the account (no credit, plan limit) is
  // what the person or the account chose, not a problem to report.
  static bool ficaForaDaContagem(std::exception_ptr erro) noexcept;

  // The steps of a report, usable on their own.
  static bool ehRuidoDeTeste(std::string_view erro, std::string_view onde);
  // Paths, caret lines with the line they point at, long quoted contents
  // and secrets out.
  static std::string apenasNossoEcossistema(std::string_view texto);
  static std::string apenasNossaPilha(std::string_view pilha);
  static std::string assinatura(std::string_view tipo, std::string_view onde, std::string_view resumo);
  // Takes a place in the run's budget; false when spent or already taken.
  static bool valeMandar(const std::string& assinatura);
  // The class of a failure as the chat report names it.
  static std::string classeDaFalha(std::exception_ptr erro);
  // The cause of an incomplete checkpoint: its code, or the class of the failure behind it.
  static std::string categoriaDaCausaDoCheckpoint(std::exception_ptr erro);
  // The report's address under the profile's base address; empty when it does not parse.
  static std::string enderecoDoRelato(std::string_view baseUrl);

  // While it answers true nothing is sent; by default, a run under the test harness.
  static std::function<bool()> rodandoSobTeste;

  // Failures handed over so far, by kind, deduplicated or not.
  static std::map<std::string, int> contagem();
  // Sends still under way.
  static int enviosEmCurso() { return emCurso_.load(); }
  // Tests start a run anew.
  static void esquecerExecucao();

private:
  static inline std::atomic<int> emCurso_{0};
};

} // namespace zerezi
