// The runtime's own package, as sources import it.
package zek.runtime

typealias ZEKArray<T> = stubs.ZEKArray<T>
