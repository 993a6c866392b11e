#pragma once
// The application's own event log: JSON lines under logs/ in the
// application-support folder, rotated, with secrets removed before writing.
#include <exception>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

enum class NivelDoLog { info, aviso, erro };

class LogLocal {
public:
  static LogLocal& instance();

  // Queues one line; lines are written in call order, on a thread of the
  // log's own, so the main loop never waits for the disk. Never throws.
  void registrar(const std::string& evento, NivelDoLog nivel = NivelDoLog::info);
  void registrar(const std::string& evento, const nlohmann::json& dados, NivelDoLog nivel = NivelDoLog::info);
  // A failure caught in background work: the event and the error's text
  // under "erro". Called inside a catch block, it takes the error in flight.
  void registrarFalha(const std::string& evento, std::exception_ptr erro = std::current_exception(),
                      NivelDoLog nivel = NivelDoLog::aviso);

  // Completes when every line queued so far has been written (or dropped).
  base::Tarefa<void> esvaziar();

  ~LogLocal();
  LogLocal(const LogLocal&) = delete;
  LogLocal& operator=(const LogLocal&) = delete;

  struct Fila;

private:
  LogLocal();
  std::shared_ptr<Fila> fila_;
};

} // namespace zerezi
