// Declarations of the runtime names that the compiler's Kotlin text uses, enough for kotlinc
// to type-check that text, and the free names the test programs use without declaring them.
// Only the signatures matter; the bodies do nothing.
package stubs

// Numbers: the runtime gives Number the operators of the source language.
operator fun Number.compareTo(o: Number): Int = 0
operator fun Number.plus(o: Number): Number = 0
operator fun Number.minus(o: Number): Number = 0
operator fun Number.times(o: Number): Number = 0
operator fun Number.div(o: Number): Number = 0
operator fun Number.rem(o: Number): Number = 0
operator fun Number.inc(): Number = this
operator fun Number.dec(): Number = this
operator fun Number.unaryMinus(): Number = this
operator fun Number.unaryPlus(): Number = this
infix fun Number.or(o: Number): Number = 0
infix fun Number.and(o: Number): Number = 0
infix fun Number.xor(o: Number): Number = 0
infix fun Number.shl(o: Number): Number = 0
infix fun Number.shr(o: Number): Number = 0
infix fun Number.ushr(o: Number): Number = 0
fun Number.inv(): Number = this
// The runtime's number class: a number made from any value, as Number(x) converts it, whose
// companion holds the statics of Number.
open class ZEKNumber(x: Any? = 0) : Number() {
    override fun toByte(): Byte = 0
    override fun toChar(): Char = ' '
    override fun toDouble(): Double = 0.0
    override fun toFloat(): Float = 0f
    override fun toInt(): Int = 0
    override fun toLong(): Long = 0
    override fun toShort(): Short = 0
    companion object {
        val MAX_VALUE: Number = 0
        val MIN_VALUE: Number = 0
        val MAX_SAFE_INTEGER: Number = 0
        val MIN_SAFE_INTEGER: Number = 0
        val EPSILON: Number = 0
        val NaN: Number = 0
        val POSITIVE_INFINITY: Number = 0
        val NEGATIVE_INFINITY: Number = 0
        fun isInteger(x: Any?): Boolean = false
        fun isFinite(x: Any?): Boolean = false
        fun isNaN(x: Any?): Boolean = false
    }
}

// Collections and object values.
open class ZEKArray<T>(vararg items: T) : Iterable<T> {
    var length: Number = 0
    override fun iterator(): Iterator<T> = throw Exception()
    operator fun get(i: Number): T = throw Exception()
    operator fun set(i: Number, v: T) {}
    fun push(vararg v: T): Number = 0
    fun <R> map(f: (T) -> R): ZEKArray<R> = throw Exception()
    fun filter(f: (T) -> Boolean): ZEKArray<T> = this
    fun join(s: String = ","): String = ""
    fun indexOf(v: T): Number = 0
    fun includes(v: T): Boolean = false
    fun slice(from: Number = 0, to: Number? = null): ZEKArray<T> = this
    fun sort(f: ((T, T) -> Number)? = null): ZEKArray<T> = this
    fun forEach(f: (T) -> Unit) {}
    fun <R> reduce(f: (R, T) -> R, initial: R): R = initial
    fun reverse(): ZEKArray<T> = this
    fun some(f: (T) -> Boolean): Boolean = false
    fun every(f: (T) -> Boolean): Boolean = false
    fun splice(start: Number, deleteCount: Number? = null, vararg items: T): ZEKArray<T> = this
    fun pop(): T? = null
    fun shift(): T? = null
    fun unshift(vararg v: T): Number = 0
    fun concat(vararg v: ZEKArray<T>): ZEKArray<T> = this
    fun fill(v: T, start: Number = 0, end: Number? = null): ZEKArray<T> = this
    // A spread writes the array's elements as `*xs.toTypedArray()`.
    fun toTypedArray(): Array<T> = throw Exception()
}
fun String.split(sep: String): ZEKArray<String> = ZEKArray()
object Math {
    val PI: Number = 0
    fun sqrt(x: Number): Number = 0
    fun pow(x: Number, y: Number): Number = 0
    fun abs(x: Number): Number = 0
    fun floor(x: Number): Number = 0
    fun trunc(x: Number): Number = 0
    fun round(x: Number): Number = 0
    fun ceil(x: Number): Number = 0
    fun sign(x: Number): Number = 0
    fun random(): Number = 0
    fun max(vararg x: Number): Number = 0
    fun min(vararg x: Number): Number = 0
}
fun <T> _zA(vararg items: T): ZEKArray<T> = ZEKArray(*items)
open class ZEKJSONObject {
    operator fun get(key: String): Any? = null
    operator fun set(key: String, value: Any?) {}
    // `"k" in o` is written as it stands.
    operator fun contains(key: String): Boolean = false
    companion object {
        fun assign(target: Any?, vararg sources: Any?): ZEKJSONObject = ZEKJSONObject()
    }
}
fun _zO(vararg entries: Pair<String, Any?>): ZEKJSONObject = ZEKJSONObject()
// The copies that object rest and spread in bundles call, and the check of an empty object
// pattern: the runtime provides them.
fun _object_without_properties_loose(o: Any?, keys: ZEKArray<String>): ZEKJSONObject = ZEKJSONObject()
fun _object_destructuring_empty(o: Any?): Any? = o
class ZEKMap<K, V> {
    fun get(key: K): V? = null
    fun set(key: K, value: V): ZEKMap<K, V> = this
    fun has(key: K): Boolean = false
    var size: Number = 0
}
// JSON text of plain data, and plain data read back as the type a cast or type argument names.
object JSON {
    fun stringify(v: Any?): String = ""
    inline fun <reified T> parse(text: String): T = throw Exception()
}
fun <K, V> _zM(vararg entries: Pair<K, V>): Map<K, V> = Map()
class ZEKUnionTypeObject
class ZEKSymbol
open class ZEKObject
class ZEKRegExp(val source: String, val flags: String = "") {
    fun test(s: String): Boolean = false
}
open class ZEKError(message: String? = null) : Exception(message) {
    open var name: String = ""
}
interface ZEKEnumInt { val value: Int }
interface ZEKEnumString { val value: String }
fun <T> resolveZEKValueIterator(a: Iterable<T>): Iterable<T> = a
fun resolveZEKValueIterator(a: Any?): Iterable<Any?> = emptyList()
fun resolveZEKKeyIterator(o: Any?): Iterable<String> = emptyList()

// Promises.
interface Deferred<out T>
open class ZEKPromise<T> : Deferred<T> {
    companion object {
        fun <T> all(ps: ZEKArray<ZEKPromise<T>>): ZEKPromise<ZEKArray<T>> = ZEKPromise()
        fun <T> resolve(v: T): ZEKPromise<T> = ZEKPromise()
    }
}
fun <T> wrapZEKPromise(block: suspend () -> T): ZEKPromise<T> = ZEKPromise()
suspend fun <T> await(p: ZEKPromise<T>): T = throw Exception()

// Platform helpers.
object ZEKAndroid {
    fun `typeof`(x: Any?): String = ""
    fun getResourcePath(path: String): String = path
}
// Where a class or an object value was declared (name, file, line, column), which the code of
// a bundle made outside production carries.
open class ZEKSourceMapPosition(val name: String, val file: String, val line: Number, val column: Number)
interface IZEKSourceMap {
    fun `__$getOriginalPosition`(): ZEKSourceMapPosition?
}
object console {
    fun log(vararg a: Any?) {}
    fun warn(vararg a: Any?) {}
    fun error(vararg a: Any?) {}
}
object kiv {
    fun <T> request(o: Any?): ZEKPromise<T> = ZEKPromise()
}
fun <T> kiv_request(o: Any?): ZEKPromise<T> = ZEKPromise()

// Free names of the test programs.
fun f(vararg a: Any?): Any? = null
fun g(vararg a: Any?): Any? = null
fun h(vararg a: Any?): Any? = null
fun emit(vararg a: Any?): Any? = null
fun a(vararg a: Any?): Any? = null
fun b(vararg a: Any?): Any? = null
fun c(vararg a: Any?): Any? = null
fun d(vararg a: Any?): Any? = null
fun load(vararg a: Any?): Any? = null
fun fetchItem(vararg a: Any?): ZEKPromise<Any?> = ZEKPromise()
// A component of another package, and a slot name known at run time, that a render function
// of the page-component tests reads.
val LibCardClass: Any? = null
val dyn: String = ""
fun log(vararg a: Any?) {}
// A type declared elsewhere: ambient in one program, a base of another file in another, whose
// base without a call Kotlin takes of an interface only.
interface Ext {
    fun m() {}
    val n: Number get() = 0
}
// The reactive helper of the framework whose imports the compiler drops (its names are the
// runtime's own).
fun ref(vararg a: Any?): Any? = null
val o: Any? = null
val p: Any? = null
// An ambient flag the build defines (declared, not written, by the programs).
val __DEV__: Boolean = false
open class Foo
open class R
open class P(open var a: Any? = null)
class Set<T>(vararg items: T) : Iterable<T> {
    override fun iterator(): Iterator<T> = throw Exception()
    fun add(v: T): Set<T> = this
    fun has(v: T): Boolean = false
    fun delete(v: T): Boolean = false
    fun forEach(f: (T) -> Unit) {}
    var size: Number = 0
}
class Map<K, V> {
    fun get(key: K): V? = null
    fun set(key: K, value: V): Map<K, V> = this
    fun has(key: K): Boolean = false
    fun delete(key: K): Boolean = false
    fun keys(): Iterable<K> = emptyList()
    fun values(): Iterable<V> = emptyList()
    fun forEach(f: (V, K) -> Unit) {}
    var size: Number = 0
}
fun parseInt(s: String, radix: Number = 10): Number = 0
fun parseFloat(s: String): Number = 0
fun isNaN(x: Any?): Boolean = false
fun String.charAt(i: Number): String = ""
