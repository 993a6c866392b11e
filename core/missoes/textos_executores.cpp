#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"ID de executor inválido.", "Invalid executor ID.", "ID de ejecutor no válido.", "実行環境のIDが無効です。"},
    {"Executor sem nome ou endpoint.", "Executor without a name or endpoint.", "Ejecutor sin nombre o endpoint.",
     "実行環境に名前またはエンドポイントがありません。"},
    {"Executor externo exige HTTPS; HTTP só é aceito no próprio aparelho.",
     "External executors require HTTPS; HTTP is only accepted on this device.",
     "El ejecutor externo requiere HTTPS; HTTP solo se acepta en el propio dispositivo.",
     "外部実行環境にはHTTPSが必要です。HTTPはこの端末上でのみ使えます。"},
    {"Catálogo de executores incompatível.", "Incompatible executor catalog.", "Catálogo de ejecutores incompatible.",
     "実行環境のカタログに互換性がありません。"},
    {"Executor duplicado: {id}.", "Duplicate executor: {id}.", "Ejecutor duplicado: {id}.", "重複した実行環境: {id}。"},
    {"Credencial do executor indisponível no cofre.", "The executor's credential is not available in the vault.",
     "La credencial del ejecutor no está disponible en el almacén.", "実行環境の認証情報が保管庫にありません。"},
    {"Resposta do executor excedeu 1 MB.", "The executor's response exceeded 1 MB.",
     "La respuesta del ejecutor superó 1 MB.", "実行環境の応答が1 MBを超えました。"},
    {"Executor respondeu HTTP {n}.", "The executor answered HTTP {n}.", "El ejecutor respondió HTTP {n}.",
     "実行環境がHTTP {n}を返しました。"},
    {"Resposta do executor não é um objeto.", "The executor's response is not an object.",
     "La respuesta del ejecutor no es un objeto.", "実行環境の応答がオブジェクトではありません。"},
    {"Executor respondeu com protocolo inválido.", "The executor answered with an invalid protocol.",
     "El ejecutor respondió con un protocolo no válido.", "実行環境が無効なプロトコルで応答しました。"},
    {"Executor recusou o pedido.", "The executor refused the request.", "El ejecutor rechazó la solicitud.",
     "実行環境がリクエストを拒否しました。"},
    {"Este executor não recebeu permissão de rede.", "This executor was not given network permission.",
     "Este ejecutor no recibió permiso de red.", "この実行環境にはネットワークの許可がありません。"},
    {"Pedido de execução externa inválido.", "Invalid external execution request.",
     "Solicitud de ejecución externa no válida.", "外部実行のリクエストが無効です。"},
    {"Histórico de executor incompatível.", "Incompatible executor history.", "Historial de ejecutor incompatible.",
     "実行環境の履歴に互換性がありません。"},
    {"Transporte de executor externo indisponível.", "External executor transport unavailable.",
     "Transporte de ejecutor externo no disponible.", "外部実行環境の通信手段がありません。"},
    {"O identificador pertence a outra execução externa.", "The identifier belongs to another external execution.",
     "El identificador pertenece a otra ejecución externa.", "この識別子は別の外部実行のものです。"},
    {"Executor não devolveu o id da execução.", "The executor did not return the execution id.",
     "El ejecutor no devolvió el id de la ejecución.", "実行環境が実行IDを返しませんでした。"},
    {"A execução ainda aguarda confirmação do executor.", "The execution is still awaiting the executor's confirmation.",
     "La ejecución aún espera la confirmación del ejecutor.", "この実行は実行環境の確認を待っています。"},
    {"O executor não oferece a plataforma solicitada.", "The executor does not offer the requested platform.",
     "El ejecutor no ofrece la plataforma solicitada.", "実行環境は要求されたプラットフォームを提供していません。"},
    {"A estimativa excede o orçamento informado.", "The estimate exceeds the given budget.",
     "La estimación supera el presupuesto indicado.", "見積もりが指定した予算を超えています。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
