#include "motor/canal.hpp"

#include <glib.h>

namespace motor {

void RespostaPendente::enviar(const Resposta& resposta) {
  if (!r_.pendente()) {
    g_warning("a method call was answered twice; the second answer is dropped");
    return;
  }
  r_.responder(codec::codificarResposta(resposta));
}

void RespostaPendente::sucesso(Valor v) { enviar(Resposta::sucesso(std::move(v))); }

void RespostaPendente::erro(std::string codigo, std::string mensagem, Valor detalhes) {
  enviar(Resposta::erro(std::move(codigo), std::move(mensagem), std::move(detalhes)));
}

void RespostaPendente::naoImplementado() { enviar(Resposta::naoImplementada()); }

CanalDeMetodo::CanalDeMetodo(Mensageiro mensageiro, std::string nome)
    : mensageiro_(std::move(mensageiro)), nome_(std::move(nome)) {}

CanalDeMetodo::~CanalDeMetodo() {
  *vivo_ = false;
  if (instalouTratador_) mensageiro_.definirTratador(nome_, {});
}

void CanalDeMetodo::definirTratador(Tratador tratador) {
  if (!tratador) {
    mensageiro_.definirTratador(nome_, {});
    instalouTratador_ = false;
    return;
  }
  std::string nome = nome_;
  mensageiro_.definirTratador(
      nome_, [tratador = std::move(tratador), nome](Bytes mensagem, RespostaBinaria resposta) {
        ChamadaDeMetodo chamada;
        try {
          chamada = codec::decodificarChamada(mensagem);
        } catch (const ErroDeCodec& e) {
          g_warning("channel %s: undecodable call dropped: %s", nome.c_str(), e.what());
          RespostaPendente(std::move(resposta)).naoImplementado();
          return;
        }
        tratador(std::move(chamada), RespostaPendente(std::move(resposta)));
      });
  instalouTratador_ = true;
}

void CanalDeMetodo::invocar(std::string metodo, Valor argumento, AoResponder aoResponder) {
  Bytes mensagem = codec::codificarChamada({std::move(metodo), std::move(argumento)});
  Mensageiro::AoResponder f;
  if (aoResponder) {
    std::weak_ptr<bool> vivo = vivo_;
    std::string nome = nome_;
    f = [vivo, nome, aoResponder = std::move(aoResponder)](Bytes bytes) {
      auto v = vivo.lock();
      if (!v || !*v) return;
      Resposta r;
      try {
        r = codec::decodificarResposta(bytes);
      } catch (const ErroDeCodec& e) {
        r = Resposta::erro("resposta_invalida", e.what());
      }
      aoResponder(std::move(r));
    };
  }
  mensageiro_.enviar(nome_, std::move(mensagem), std::move(f));
}

} // namespace motor
